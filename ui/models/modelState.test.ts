import { describe, expect, it } from "vitest";

import type { ModelRecord } from "./modelRecord";
import { filterModels, installedModelTypes, isComingSoon, modelState } from "./modelState";
import { image, record } from "./testModels";

const installed = { localImage: image("i", "a:1") };

describe("modelState", () => {
  it.each<[string, Partial<ModelRecord>, string]>([
    ["nothing installed", {}, "not_installed"],
    ["installed", installed, "installed"],
    ["out of date with an image", { ...installed, isOutOfDate: true }, "out_of_date"],
    ["discontinued and out of date", { ...installed, isOutOfDate: true, isDiscontinued: true }, "discontinued"],
  ])("%s", (_, extra, expected) => {
    expect(modelState(record("a", "a:1", extra))).toBe(expected);
  });
});

describe("filterModels and installed types", () => {
  const models = [
    record("d", "d:1", { ...installed, isDiscontinued: true, type: "D" }),
    record("n", "n:1", { type: "N" }),
    record("i1", "i1:1", { ...installed, type: "T" }),
    record("o", "o:1", { ...installed, isOutOfDate: true, type: "O" }),
    record("i2", "i2:1", { ...installed, isEnabled: false, type: "T2" }),
    record("i3", "i3:1", { ...installed, type: "T" }),
  ];
  it("puts every record in the list of its state, in order", () => {
    const lists = filterModels(models);
    expect(lists.discontinuedModels.map((m) => m.id)).toEqual(["d"]);
    expect(lists.notInstalledModels.map((m) => m.id)).toEqual(["n"]);
    expect(lists.installedModels.map((m) => m.id)).toEqual(["i1", "i2", "i3"]);
    expect(lists.outOfDateModels.map((m) => m.id)).toEqual(["o"]);
  });
  it("lists the types of current installed models, repeats kept", () => {
    expect(installedModelTypes(models, false)).toEqual(["T", "T2", "T"]);
    expect(installedModelTypes(models, true)).toEqual(["T", "T"]);
  });
});

describe("isComingSoon", () => {
  it.each([
    ["image,ComingSoon", true],
    ["COMINGSOON", true],
    ["coming soon", false],
    ["", false],
  ])("%s", (topics, expected) => {
    expect(isComingSoon({ topics })).toBe(expected);
  });
});
