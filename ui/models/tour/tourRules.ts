// The rules of the first-install tour: when to offer it, its steps and where
// the highlight and the tip stand.
import type { ModelRecord } from "../modelRecord";

export const TOUR_MARK_KEY = "show_tour_intro_at";
export const MANAGE_MODELS_PATH = "/main/manage-models";

export interface TourStep {
  elementId: string;
  title: string;
  message: string;
  position: "right" | "bottom";
  show: boolean;
  xOffset?: number;
  yOffset?: number;
  clickTarget?: string;
  boundingInset?: { top?: number; bottom?: number; left?: number; right?: number };
}

export type IntroDecision = "wait" | "mark" | "open";

// "mark": the default model is installed, so the question is settled for
// good; "open": settle it now and offer the intro; "wait": decide later.
export function introDecision(
  hasUpdate: boolean | undefined,
  models: ModelRecord[] | undefined,
  defaultModelId: string,
  markSet: boolean,
): IntroDecision {
  if (typeof hasUpdate !== "boolean" || hasUpdate) return "wait";
  if (!models || models.length === 0) return "wait";
  const model = models.find((m) => m.id === defaultModelId);
  if (!model) return "wait";
  if (model.localImage) return "mark";
  return markSet ? "wait" : "open";
}

export function tourSteps(pathname: string, t: (key: string) => string, defaultModelId: string): TourStep[] {
  const onModels = pathname === MANAGE_MODELS_PATH;
  return [
    {
      elementId: "tab-menu-manage-models",
      title: t("tour.label.step_1_title"),
      message: t("tour.label.step_1_description"),
      position: "right",
      show: !onModels,
    },
    {
      elementId: defaultModelId,
      title: t("tour.label.step_2_title"),
      message: t("tour.label.step_2_description"),
      position: "bottom",
      show: onModels,
      xOffset: 108,
      yOffset: -20,
      clickTarget: "button",
    },
  ];
}

export const currentStepIndex = (steps: TourStep[]) => steps.findIndex((s) => s.show);

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

interface ScreenRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

// The zoom factor from the overlay layer's width as a screen box and in its
// own units; 1 when the layer has no width yet.
export const layerZoom = (screenWidth: number, ownWidth: number) =>
  screenWidth > 0 && ownWidth > 0 ? screenWidth / ownWidth : 1;

// The highlight over the element's box r, in the overlay's coordinates (the
// screen divided by the zoom factor f), drawn inside by the insets.
export function highlightBox(r: ScreenRect, f: number, inset: TourStep["boundingInset"] = {}): Box {
  const left = inset.left ?? 0;
  const top = inset.top ?? 0;
  return {
    left: r.left / f + left,
    top: r.top / f + top,
    width: r.width / f - left - (inset.right ?? 0),
    height: r.height / f - top - (inset.bottom ?? 0),
  };
}

// The tip beside the element; tw and th are the tip's own size in overlay
// coordinates.
export function tipPosition(step: TourStep, r: ScreenRect, f: number, tw: number, th: number): { left: number; top: number } {
  const x = step.xOffset ?? 0;
  const y = step.yOffset ?? 0;
  if (step.position === "right") {
    return { left: r.right / f + 16 + x, top: r.top / f + (r.height / f - th) / 2 + y };
  }
  const half = (r.width / f - tw) / 2;
  return { left: r.left / f + (half > 0 ? half : 0) + x, top: r.bottom / f + 16 + y };
}

export const wholeElementIsTarget = (step: TourStep) => !step.clickTarget || step.clickTarget === step.elementId;
