import { describe, expect, it } from "vitest";

import type { TrainingHistory } from "../../../api/trainingHistory";
import {
  allFilter,
  chartPoints,
  chartSeries,
  dayAndMonth,
  entryTime,
  filterList,
  historyRows,
  isTodayLabel,
} from "./historyRules";

const text = { key: "text", label: "Text", color: "#4F7CFF", type: "TEXT_GENERATION" };
const image = { key: "image", label: "Image", color: "#22C3A6", type: "IMAGE_GENERATION" };
const entry = (id: string, type: string) => ({
  id,
  createdAt: "2026-12-16T10:00:00Z",
  modelType: "m",
  type,
  trainTime: 1,
  amount: 1,
});
const data: TrainingHistory = {
  totalAmount: 3,
  types: [text, image],
  chart: [
    { date: "15/12", text: 1, image: 2 },
    { date: "16/12", text: "x" },
  ],
  histories: [entry("1", "TEXT_GENERATION"), entry("2", "IMAGE_GENERATION"), entry("3", "TEXT_GENERATION")],
};
const all = allFilter("All");

describe("filters", () => {
  it("lists All alone before data, then the record's kinds", () => {
    expect(filterList(undefined, "All")).toEqual([{ key: "ALL", label: "All", color: "#000000", type: "ALL" }]);
    expect(filterList(data, "All").map((f) => f.key)).toEqual(["ALL", "text", "image"]);
  });

  it.each([
    ["no data", undefined, text, [], []],
    ["no filter", data, undefined, ["1", "2", "3"], ["text", "image"]],
    ["All", data, all, ["1", "2", "3"], ["text", "image"]],
    ["one kind", data, text, ["1", "3"], ["text"]],
    ["another kind", data, image, ["2"], ["image"]],
  ])("%s", (_, record, filter, rows, series) => {
    expect(historyRows(record, filter).map((r) => r.id)).toEqual(rows);
    expect(chartSeries(record, filter).map((s) => s.key)).toEqual(series);
  });

  it("gives each point every chosen kind as a number", () => {
    expect(chartPoints(data, [text, image])).toEqual([
      { date: "15/12", text: 1, image: 2 },
      { date: "16/12", text: 0, image: 0 },
    ]);
    expect(chartPoints(undefined, [text])).toEqual([]);
  });
});

describe("day-first labels", () => {
  const december14 = new Date(2026, 11, 14, 15, 30);
  it.each([
    ["14-12", true],
    ["14/12", true],
    ["14.12.2026", true],
    ["14 12", true],
    ["14-12 extra", true],
    ["13-12", false],
    ["12-14", false],
    ["Dec 14", false],
    ["1412", false],
    ["", false],
  ])("%s on 14 December: %s", (label, today) => {
    expect(isTodayLabel(label, december14)).toBe(today);
  });

  it("is not today on another day", () => {
    expect(isTodayLabel("14-12", new Date(2026, 11, 15))).toBe(false);
  });

  it("takes no day a month lacks for the next month's first", () => {
    expect(isTodayLabel("31-11", new Date(2026, 11, 1))).toBe(false);
  });

  it("takes the first separator of the list, in its order", () => {
    expect(dayAndMonth("05-12/2026")).toEqual({ day: 5, month: 12 });
    expect(dayAndMonth("nothing")).toBeNull();
  });
});

describe("entryTime", () => {
  it("writes a 24-hour time and the local date", () => {
    const text = entryTime("2026-12-16T22:05:09Z", "en-US");
    expect(text).toMatch(/^\d{2}:\d{2}:\d{2} \d{1,2}\/\d{1,2}\/2026$/);
  });

  it("shows a time it cannot read as it came, not Invalid Date", () => {
    expect(entryTime("yesterday", "en-US")).toBe("yesterday");
  });
});
