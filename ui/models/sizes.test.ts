import { describe, expect, it } from "vitest";

import { gbOneDecimal, gbTwoDecimals } from "./sizes";

describe("sizes in GB", () => {
  it.each<[number | undefined, string, string]>([
    [8192, "8", "8"],
    [1536, "1.5", "1.5"],
    [1000, "1", "0.98"],
    [2560, "2.5", "2.5"],
    [100, "0.1", "0.1"],
    [0, "0", "0"],
    [undefined, "0", "0"],
  ])("%s MiB", (mib, one, two) => {
    expect(gbOneDecimal(mib)).toBe(one);
    expect(gbTwoDecimals(mib)).toBe(two);
  });
});
