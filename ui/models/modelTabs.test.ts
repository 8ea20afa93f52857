import { describe, expect, it } from "vitest";

import type { ModelRecord } from "./modelRecord";
import { filterModels } from "./modelState";
import { badgeOf, searchModels, tabAfterChange, visibleTabs, type ModelTab } from "./modelTabs";
import { image, record } from "./testModels";

const lists = (...states: ("n" | "i" | "o" | "d")[]) =>
  filterModels(
    states.map((s, i) =>
      record(`m${i}`, `zeva/m${i}:1`, {
        ...(s !== "n" ? { localImage: image(`${i}`, `zeva/m${i}:1`) } : {}),
        isOutOfDate: s === "o",
        isDiscontinued: s === "d",
      }),
    ),
  );

describe("tabs", () => {
  it.each<[string, ReturnType<typeof lists>, ModelTab[]]>([
    ["neither out of date nor discontinued", lists("n", "i"), ["all", "installed"]],
    ["some out of date", lists("o"), ["all", "installed", "out_of_date"]],
    ["all four", lists("o", "d", "n"), ["all", "installed", "out_of_date", "discontinued"]],
  ])("%s", (_, l, tabs) => expect(visibleTabs(l)).toEqual(tabs));

  it.each<[ModelTab, ReturnType<typeof lists>, ModelTab]>([
    ["discontinued", lists("n"), "all"],
    ["discontinued", lists("d"), "discontinued"],
    ["out_of_date", lists("i"), "installed"],
    ["out_of_date", lists("o"), "out_of_date"],
    ["installed", lists(), "installed"],
    ["all", lists(), "all"],
  ])("%s falls back to %s", (active, l, next) => expect(tabAfterChange(active, l)).toBe(next));
});

describe("searchModels", () => {
  const models: ModelRecord[] = [
    record("a", "zeva/alpha:1", { name: "Alpha", type: "TEXT", description: "Short answers" }),
    record("b", "zeva/beta:1", { name: "Beta", localImage: image("x", "zeva/beta:0.9-special"), type: "IMAGE" }),
    record("c", "zeva/gamma:1", { name: "Gamma", type: "AUDIO", description: "Cleans ANSWERS" }),
  ];
  it.each([
    ["", ["a", "b", "c"]],
    ["alpha", ["a"]],
    ["ZEVA/GAMMA", ["c"]],
    ["special", ["b"]],
    ["answers", ["a", "c"]],
    ["image", ["b"]],
    ["nothing", []],
  ])("%j", (text, ids) => expect(searchModels(models, text).map((m) => m.id)).toEqual(ids));
});

describe("badgeOf", () => {
  it.each([
    ["trending,new", "new"],
    ["Trending", "trending"],
    ["popular, comingsoon", "popular"],
    ["ComingSoon", "comingsoon"],
    ["audio", null],
    [undefined, null],
  ])("%s", (topics, badge) => expect(badgeOf(topics)).toBe(badge));
});
