import { describe, expect, it } from "vitest";

import { MAX_DOTS, nextDots, type RadarDot } from "./radarDots";

describe("nextDots", () => {
  it("climbs to five dots, then alternates between four and five", () => {
    let dots: RadarDot[] = [];
    const counts: number[] = [];
    for (let tick = 0; tick < 10; tick++) {
      dots = nextDots(dots, Math.random);
      counts.push(dots.length);
    }
    expect(counts).toEqual([1, 2, 3, 4, 5, 4, 5, 4, 5, 4]);
    expect(Math.max(...counts)).toBe(MAX_DOTS);
  });

  it("removes the oldest dot", () => {
    let dots: RadarDot[] = [];
    for (let tick = 0; tick < 5; tick++) dots = nextDots(dots, Math.random);
    expect(nextDots(dots, Math.random)).toEqual(dots.slice(1));
  });

  it.each([0, 0.25, 0.999])("places a dot between 20.4 and 54.4 px from the centre (random %s)", (value) => {
    const [dot] = nextDots([], () => value);
    const r = Math.hypot(dot.x - 68, dot.y - 68);
    expect(r).toBeGreaterThanOrEqual(20.4 - 1e-9);
    expect(r).toBeLessThanOrEqual(54.4);
  });
});
