import { describe, expect, it } from "vitest";

import { parsePeriods } from "./testPeriods";

describe("parsePeriods", () => {
  it.each<[string, Record<string, number>]>([
    ["", {}],
    ["ping=200,poll=300", { ping: 200, poll: 300 }],
    [" pause = 100 , success=50,request=3000", { pause: 100, success: 50, request: 3000 }],
    ["ping=0,poll=-5,pause=1.5,success=x,request", {}],
  ])("%j", (text, periods) => {
    expect(parsePeriods(text)).toEqual(periods);
  });
});
