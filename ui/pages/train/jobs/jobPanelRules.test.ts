import { describe, expect, it } from "vitest";

import {
  barWidth,
  elapsedText,
  estimateText,
  placeholderCount,
  queueView,
  runningView,
  shortJobId,
  shownPercentage,
  statusLine,
} from "./jobPanelRules";

describe("queue", () => {
  it.each([
    [0, 3],
    [1, 2],
    [2, 1],
    [3, 0],
    [4, 0],
  ])("%s jobs leave %s placeholders", (n, placeholders) => {
    expect(placeholderCount(n)).toBe(placeholders);
  });

  it.each([
    ["no model, auto-run on", 0, 0, true, "install-model"],
    ["no model, auto-run off", 0, 0, false, "install-model"],
    ["models, auto-run off", 0, 2, false, "auto-run-off"],
    ["models, auto-run on", 0, 1, true, "row"],
    ["a queued job, no model", 1, 0, false, "row"],
  ] as const)("%s: %s", (_, n, models, autoRun, view) => {
    expect(queueView(n, models, autoRun)).toBe(view);
  });
});

describe("running job", () => {
  it.each([
    [{ error: new Error("x"), showSuccessAnimation: true }, "error"],
    [{ error: null, showSuccessAnimation: true }, "success"],
    [{ error: null, showSuccessAnimation: false }, "progress"],
    [null, "progress"],
  ])("%o shows %s", (job, view) => {
    expect(runningView(job)).toBe(view);
  });

  it("shows the sum unclamped and clamps the bar", () => {
    const job = { percentage: 60, containerPercentage: 45 };
    expect(shownPercentage(job)).toBe(105);
    expect(barWidth(shownPercentage(job))).toBe(100);
  });

  it.each([
    [null, 0],
    [{ percentage: 10 }, 10],
    [{ percentage: Number.NaN, containerPercentage: 5 }, 5],
  ])("progress of %o is %s", (job, percentage) => {
    expect(shownPercentage(job)).toBe(percentage);
  });

  it.each([
    [-5, 0],
    [42, 42],
    [Number.NaN, 0],
  ])("bar of %s is %s wide", (p, width) => {
    expect(barWidth(p)).toBe(width);
  });

  it("names the job by the last 10 characters of its id and says Pulling image without a status", () => {
    expect(shortJobId("65f1c0ffee65f1c0ffee1234")).toBe("0ffee1234".padStart(10, "c"));
    expect(shortJobId("abc")).toBe("abc");
    expect(statusLine("")).toBe("Pulling image");
    expect(statusLine(null)).toBe("Pulling image");
    expect(statusLine("Running")).toBe("Running");
  });

  it("writes the estimate range", () => {
    expect(estimateText({ from: 10, to: 20 })).toBe("10 ~ 20s");
    expect(estimateText(undefined)).toBe("0 ~ 0s");
  });
});

describe("elapsedText", () => {
  const start = "2026-12-16T10:00:00.000Z";
  const at = (ms: number) => Date.parse(start) + ms;
  it.each([
    [0, "00:00:00"],
    [3_725_000, "01:02:05"],
    [360_000_000, "100:00:00"],
    [-5000, "00:00:00"],
  ])("%s ms after the start: %s", (ms, text) => {
    expect(elapsedText(start, at(ms))).toBe(text);
  });

  it("reads an unreadable start as just begun", () => {
    expect(elapsedText("soon", Date.now())).toBe("00:00:00");
  });
});
