import { describe, expect, it } from "vitest";

import { limitWords, withinTime } from "./jobTimings";

describe("limitWords", () => {
  it.each([
    [600_000, "10 minutes"],
    [60_000, "1 minute"],
    [90_000, "90 seconds"],
    [1000, "1 second"],
    [1500, "1500 ms"],
    [50, "50 ms"],
  ])("%d ms reads %s", (ms, words) => {
    expect(limitWords(ms)).toBe(words);
  });
});

describe("withinTime", () => {
  it("answers the promise's outcome when it comes first", async () => {
    await expect(withinTime(Promise.resolve(7), 1000, "late")).resolves.toBe(7);
    await expect(withinTime(Promise.reject("broken"), 1000, "late")).rejects.toBe("broken");
  });

  it("rejects with the text once the time has passed", async () => {
    await expect(withinTime(new Promise(() => {}), 10, "late")).rejects.toBe("late");
  });
});
