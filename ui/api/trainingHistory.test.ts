import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { readTrainingHistory } from "./trainingHistory";

const text = { key: "text", label: "Text generation", color: "#4F7CFF", type: "TEXT_GENERATION" };
const image = { key: "image", label: "Image generation", color: "#22C3A6", type: "IMAGE_GENERATION" };
const entry = {
  id: "h1",
  createdAt: "2026-12-16T10:00:00Z",
  modelType: "Text Runner",
  type: "TEXT_GENERATION",
  trainTime: 42,
  amount: 1.5,
};
const other = { id: 7, createdAt: "2026-12-15T10:00:00Z", modelType: "Image Studio", type: "IMAGE_GENERATION", amount: 2 };
const point = { date: "15/12", text: 1, image: 2 };

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const read = (data: unknown): unknown => JSON.parse(JSON.stringify(readTrainingHistory(data)));
const full = { totalAmount: 3.5, types: [text, image], chart: [point], histories: [entry, other] };
const shown = { ...full, histories: [entry, { ...other, id: "7" }] };

describe("the reward-history reply", () => {
  it.each<[string, unknown, unknown, number]>([
    ["a whole record", full, shown, 0],
    ["no lists and no total", {}, { totalAmount: 0, types: [], chart: [], histories: [] }, 0],
    [
      "null lists and total",
      { totalAmount: null, types: null, chart: null, histories: null },
      { totalAmount: 0, types: [], chart: [], histories: [] },
      0,
    ],
    ["a total that is no number reads 0", { ...full, totalAmount: "3.5" }, { ...shown, totalAmount: 0 }, 1],
    ["a list that is no list is empty", { ...full, histories: { h1: entry } }, { ...shown, histories: [] }, 1],
    ...(
      [
        ["without an id", { ...entry, id: undefined }],
        ["with a null time", { ...entry, createdAt: null }],
        ["with a time that is no text", { ...entry, createdAt: 1765879200000 }],
        ["without a type", { ...entry, type: undefined }],
        ["with an amount that is no number", { ...entry, amount: "1.5" }],
        ["that is no object", "h1"],
        ["that is null", null],
      ] as const
    ).map(([what, bad]): [string, unknown, unknown, number] => [
      `an entry ${what} is left out and the rest shown`,
      { ...full, histories: [bad, other] },
      { ...shown, histories: [{ ...other, id: "7" }] },
      1,
    ]),
    [
      "absent and null fields an entry may lack read as empty, absent and 0",
      {
        ...full,
        histories: [
          { id: "h1", createdAt: "2026-12-16T10:00:00Z", type: "UPSCALE", modelType: null, trainTime: null, amount: null },
        ],
      },
      { ...shown, histories: [{ id: "h1", createdAt: "2026-12-16T10:00:00Z", type: "UPSCALE", modelType: "", amount: 0 }] },
      0,
    ],
    [
      "a job name and a duration that cannot be read are empty and absent",
      { ...full, histories: [{ ...entry, modelType: 5, trainTime: "42" }] },
      { ...shown, histories: [{ ...entry, modelType: "", trainTime: undefined }] },
      0,
    ],
    ["a kind without its key is left out", { ...full, types: [{ ...text, key: null }, image] }, { ...shown, types: [image] }, 1],
    ["a chart point without its day is left out", { ...full, chart: [{ text: 1 }, point] }, { ...shown, chart: [point] }, 1],
    [
      "two unreadable entries are each named once",
      { ...full, histories: [entry, null, { ...other, type: 3 }] },
      { ...shown, histories: [entry] },
      2,
    ],
  ])("%s", (_, data, expected, logged) => {
    expect(read(data)).toEqual(JSON.parse(JSON.stringify(expected)));
    expect(errors).toHaveBeenCalledTimes(logged);
  });

  it.each<[string, unknown]>([
    ["no data", undefined],
    ["null data", null],
    ["data that is no record", "history"],
  ])("fails with %s", (_, data) => {
    expect(() => readTrainingHistory(data)).toThrow();
  });
});
