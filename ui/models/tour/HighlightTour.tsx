import { LottieLight } from "lottie-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

import { layers } from "../../components/layers";
import { clickTargetAnimation } from "./clickTargetAnimation";
import { highlightBox, layerZoom, tipPosition, wholeElementIsTarget, type Box, type TourStep } from "./tourRules";

// How many units of the screen boxes one unit of the overlay's own layer
// is. The body is zoomed; whether a screen box already counts in zoomed
// units depends on the web engine, so the layer measures it on itself.
function zoomFactor(layer: HTMLElement): number {
  return layerZoom(layer.getBoundingClientRect().width, layer.offsetWidth);
}

function ClickHint({ size }: { size: number }) {
  return (
    <span
      className="pointer-events-none absolute top-1/2 left-1/2 -translate-x-1/2 -translate-y-1/2"
      style={{ width: size, height: size }}
    >
      <LottieLight src={clickTargetAnimation} autoplay loop style={{ width: size, height: size, opacity: 0.75 }} />
    </span>
  );
}

interface Placement {
  highlight: Box;
  tip: { left: number; top: number };
  target: Box | null;
}

// A missing element is looked for again for a while (a page that loads its
// screen lazily shows it a moment later).
const RETRY_MS = 100;
const RETRIES = 50;

// Darkens the page around one element, shows a tip beside it and lets only
// that element (or the part of it to click) be used.
export function HighlightTour({
  steps,
  isActive,
  currentStep,
  onTourEnd,
}: {
  steps: TourStep[];
  isActive: boolean;
  currentStep: number;
  onTourEnd: () => void;
}) {
  const step = steps[currentStep];
  const layerRef = useRef<HTMLDivElement>(null);
  const tipRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);

  const place = useCallback((): boolean => {
    if (!step) return true;
    const element = document.getElementById(step.elementId);
    const tip = tipRef.current;
    const layer = layerRef.current;
    if (!element || !tip || !layer) return false;
    const f = zoomFactor(layer);
    const r = element.getBoundingClientRect();
    const t = tip.getBoundingClientRect();
    const part = wholeElementIsTarget(step) ? null : element.querySelector(step.clickTarget!);
    const p = part?.getBoundingClientRect();
    setPlacement({
      highlight: highlightBox(r, f, step.boundingInset),
      tip: tipPosition(step, r, f, t.width / f, t.height / f),
      target: p ? { left: p.left / f, top: p.top / f, width: p.width / f, height: p.height / f } : null,
    });
    return true;
  }, [step]);

  useLayoutEffect(() => {
    if (!isActive || !step) return;
    let tries = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = () => {
      // Once found, placed again when the element has settled from its
      // entrance animation.
      if (place()) timer = tries < RETRIES ? setTimeout(() => void place(), 350) : undefined;
      else if (++tries < RETRIES) timer = setTimeout(attempt, RETRY_MS);
    };
    attempt();
    return () => clearTimeout(timer);
  }, [isActive, step, steps, place]);

  useEffect(() => {
    if (!isActive) setPlacement(null);
  }, [isActive]);

  if (!isActive || !step) return null;
  const whole = wholeElementIsTarget(step);
  const last = currentStep === steps.length - 1;

  const clickTarget = () => {
    const element = document.getElementById(step.elementId);
    if (!element) return;
    const target = whole ? element : element.querySelector<HTMLElement>(step.clickTarget!);
    if (!target) return;
    target.click();
    if (last) setTimeout(onTourEnd, 300);
  };

  const box = placement?.highlight;
  return (
    <div ref={layerRef} data-testid="highlight-tour" className={`fixed inset-0 ${layers.tour}`}>
      <div data-testid="tour-blocker" className="absolute inset-0" />
      {box && (
        <div
          data-testid="tour-highlight"
          onClick={whole ? clickTarget : undefined}
          className={`absolute rounded-xl shadow-[0_0_0_9999px_rgba(0,0,0,0.7)] ring-1 ring-primary/70 ring-inset ${whole ? "cursor-pointer" : ""}`}
          style={{ left: box.left, top: box.top, width: box.width, height: box.height }}
        >
          {whole && <ClickHint size={112} />}
        </div>
      )}
      {!whole && placement?.target && (
        <div
          data-testid="tour-click-target"
          onClick={clickTarget}
          className="absolute cursor-pointer rounded-full"
          style={{
            left: placement.target.left,
            top: placement.target.top,
            width: placement.target.width,
            height: placement.target.height,
          }}
        >
          <ClickHint size={80} />
        </div>
      )}
      <div
        ref={tipRef}
        role="tooltip"
        className={`pointer-events-none absolute max-w-[250px] rounded-lg bg-[#2C2C30] px-3.5 py-3 shadow-xl ${placement ? "" : "invisible"}`}
        style={{ left: placement?.tip.left ?? 0, top: placement?.tip.top ?? 0 }}
      >
        <span
          aria-hidden="true"
          className={`absolute h-2.5 w-2.5 rotate-45 bg-[#2C2C30] ${
            step.position === "right" ? "top-1/2 -left-1 -translate-y-1/2" : "-top-1 left-1/2 -translate-x-1/2"
          }`}
        />
        <p className="text-sm font-semibold text-white">{step.title}</p>
        <p className="mt-1 text-xs leading-5 text-white/64">{step.message}</p>
      </div>
    </div>
  );
}
