import { describe, expect, it } from "vitest";

import { formatBalance, formatNumberToShort, formatSize, roundFloat } from "./formatters";

describe("formatters", () => {
  it.each([
    [0, undefined, "0"],
    [Number.NaN, undefined, "0"],
    [null, undefined, "0"],
    [undefined, undefined, "0"],
    [1234.5, undefined, "1,234.50"],
    [0.000012, 5, "0.00001"],
    [1234567.891, 3, "1,234,567.891"],
    [-12.5, 2, "-12.50"],
  ])("formatBalance(%s, %s) = %s", (value, digits, text) => {
    expect(formatBalance(value, digits)).toBe(text);
  });

  it.each([
    [2.5, 0, 3],
    [-2.5, 0, -2],
    [7.499, 1, 7.5],
    [0.98, 2, 0.98],
  ])("roundFloat(%s, %s) = %s", (value, digits, rounded) => {
    expect(roundFloat(value, digits)).toBe(rounded);
  });

  it.each([
    [12, "12.0"],
    [999.96, "1000.0"],
    [1500, "1.5K"],
    [999_999, "1000.0K"],
    [2_500_000, "2.5M"],
    [3_000_000_000, "3.0B"],
    [-5000, "-5000.0"],
  ])("formatNumberToShort(%s) = %s", (n, text) => {
    expect(formatNumberToShort(n)).toBe(text);
  });

  it.each([
    [0, "0.00B"],
    [1023, "1023.00B"],
    [1024, "1.00KB"],
    [1536, "1.50KB"],
    [1024 ** 2, "1.00MB"],
    [5.5 * 1024 ** 3, "5.50GB"],
  ])("formatSize(%s) = %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});
