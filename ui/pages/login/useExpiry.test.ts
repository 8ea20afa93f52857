import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useExpiry } from "./useExpiry";

// Each step: advance the clock by `after` ms, then show `code`; `expired`
// is the flag after the step.
type Step = { after: number; code?: string; expired: boolean };

describe("QR expiry", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[string, Step[]]>([
    [
      "no code: never expires",
      [
        { after: 0, expired: false },
        { after: 100_000, expired: false },
      ],
    ],
    [
      "a code expires after 39 s",
      [
        { after: 0, code: "a", expired: false },
        { after: 38_999, code: "a", expired: false },
        { after: 1, code: "a", expired: true },
      ],
    ],
    [
      "a different code clears the flag and starts again",
      [
        { after: 0, code: "a", expired: false },
        { after: 39_000, code: "a", expired: true },
        { after: 0, code: "b", expired: false },
        { after: 38_999, code: "b", expired: false },
        { after: 1, code: "b", expired: true },
      ],
    ],
    [
      "a newer code cancels the running timer",
      [
        { after: 0, code: "a", expired: false },
        { after: 30_000, code: "b", expired: false },
        { after: 9_000, code: "b", expired: false },
        { after: 30_000, code: "b", expired: true },
      ],
    ],
    [
      "the same code again keeps the running timer",
      [
        { after: 0, code: "a", expired: false },
        { after: 30_000, code: "a", expired: false },
        { after: 9_000, code: "a", expired: true },
      ],
    ],
  ])("%s", (_name, steps) => {
    const { result, rerender } = renderHook(({ code }) => useExpiry(code), {
      initialProps: { code: undefined as string | undefined },
    });
    for (const step of steps) {
      act(() => {
        vi.advanceTimersByTime(step.after);
      });
      rerender({ code: step.code });
      expect(result.current).toBe(step.expired);
    }
  });

  it("expires a result without a code too, so that a new one is offered", () => {
    const withoutCode = {};
    const { result } = renderHook(() => useExpiry(withoutCode, 50));
    act(() => {
      vi.advanceTimersByTime(50);
    });
    expect(result.current).toBe(true);
  });

  it("takes its lifetime as a parameter and stops at unmount", () => {
    const { result, unmount } = renderHook(() => useExpiry("a", 50));
    act(() => {
      vi.advanceTimersByTime(50);
    });
    expect(result.current).toBe(true);
    const second = renderHook(() => useExpiry("b", 50));
    second.unmount();
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
