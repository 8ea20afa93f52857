import { describe, expect, it } from "vitest";

import { image, record } from "../testModels";
import {
  currentStepIndex,
  highlightBox,
  introDecision,
  layerZoom,
  tipPosition,
  tourSteps,
  wholeElementIsTarget,
} from "./tourRules";

const D = "mdl-default";
const fresh = [record(D, "zeva/d:1"), record("x", "zeva/x:1")];
const installed = [record(D, "zeva/d:1", { localImage: image("1", "zeva/d:1") })];

describe("introDecision", () => {
  it.each<[string, boolean | undefined, typeof fresh | undefined, boolean, string]>([
    ["update check not answered", undefined, fresh, false, "wait"],
    ["an update waits", true, fresh, false, "wait"],
    ["no catalogue yet", false, undefined, false, "wait"],
    ["an empty catalogue", false, [], false, "wait"],
    ["no default model listed", false, [record("x", "zeva/x:1")], false, "wait"],
    ["default model installed", false, installed, false, "mark"],
    ["default model installed, mark set", false, installed, true, "mark"],
    ["first time, not installed", false, fresh, false, "open"],
    ["mark already set", false, fresh, true, "wait"],
  ])("%s", (_, hasUpdate, models, mark, expected) => {
    expect(introDecision(hasUpdate, models, D, mark)).toBe(expected);
  });
});

describe("tourSteps", () => {
  const t = (key: string) => key;
  it("points at the menu entry away from the model page, and at the default card on it", () => {
    const away = tourSteps("/main/train-ai", t, D);
    expect(currentStepIndex(away)).toBe(0);
    expect(away[0]).toMatchObject({ elementId: "tab-menu-manage-models", position: "right", title: "tour.label.step_1_title" });
    const on = tourSteps("/main/manage-models", t, D);
    expect(currentStepIndex(on)).toBe(1);
    expect(on[1]).toMatchObject({ elementId: D, position: "bottom", xOffset: 108, yOffset: -20, clickTarget: "button" });
    expect(wholeElementIsTarget(on[0])).toBe(true);
    expect(wholeElementIsTarget(on[1])).toBe(false);
  });
});

describe("placement", () => {
  const r = { left: 120, top: 240, right: 420, bottom: 360, width: 300, height: 120 };
  it.each([
    [1, {}, { left: 120, top: 240, width: 300, height: 120 }],
    [1.2, {}, { left: 100, top: 200, width: 250, height: 100 }],
    [1, { top: 4, left: 6, right: 8, bottom: 10 }, { left: 126, top: 244, width: 286, height: 106 }],
  ])("highlight at zoom %s", (f, inset, box) => expect(highlightBox(r, f, inset)).toEqual(box));

  it.each([
    ["screen boxes in the layer's own units", 1113, 1113, 1],
    ["screen boxes in screen pixels", 1280, 1113, 1280 / 1113],
    ["no zoom", 1280, 1280, 1],
    ["a layer not laid out yet", 0, 0, 1],
  ])("zoom factor: %s", (_, screen, own, f) => expect(layerZoom(screen, own)).toBe(f));

  const step = (position: "right" | "bottom", xOffset?: number, yOffset?: number) => ({
    elementId: "e",
    title: "",
    message: "",
    position,
    show: true,
    xOffset,
    yOffset,
  });
  it.each([
    ["right of it, centred", step("right"), 200, 60, { left: 436, top: 270 }],
    ["below it, centred", step("bottom"), 200, 60, { left: 170, top: 376 }],
    ["below, shifted", step("bottom", 108, -20), 200, 60, { left: 278, top: 356 }],
    ["below, wider than the element", step("bottom"), 400, 60, { left: 120, top: 376 }],
  ])("tip %s", (_, s, tw, th, position) => expect(tipPosition(s, r, 1, tw, th)).toEqual(position));
});
