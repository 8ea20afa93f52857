import { describe, expect, it } from "vitest";

import { fakeMongoObjectId } from "./startJob";

describe("fakeMongoObjectId", () => {
  it("answers 24 lower-case hexadecimal digits", () => {
    for (let i = 0; i < 50; i++) expect(fakeMongoObjectId()).toMatch(/^[0-9a-f]{24}$/);
  });
  it.each([
    [() => 0, "000000000000000000000000"],
    [() => 0.9999999, "ffffffffffffffffffffffff"],
  ])("draws each digit from the generator", (random, id) => {
    expect(fakeMongoObjectId(random)).toBe(id);
  });
});
