import { describe, expect, it } from "vitest";

import { linesThatFit } from "./linesThatFit";

describe("linesThatFit", () => {
  it.each([
    [0, 1],
    [20, 2],
    [21, 2],
    [22, 3],
    [470, 24],
    [1260, 61],
    [2400, 116],
    [-5, 1],
  ])("a column of %s px takes %s lines", (height, lines) => {
    expect(linesThatFit(height)).toBe(lines);
  });
});
