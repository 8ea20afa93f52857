import * as Sentry from "@sentry/react";
import { describe, expect, it, vi } from "vitest";

import { startTestReports } from "../test/reportCapture";
import { earlyErrorLimit, keepEarlyErrors } from "./earlyErrors";

function rejection(reason: unknown): Event {
  return Object.assign(new Event("unhandledrejection"), { reason });
}

const valueOf = (event: Sentry.Event) => event.exception?.values?.[0]?.value;

describe("errors before the crash-report client starts", () => {
  it("are kept from the page's start, the first ones only, and sent once it starts", async () => {
    keepEarlyErrors();
    window.dispatchEvent(new ErrorEvent("error", { error: new Error("failed before the first paint") }));
    window.dispatchEvent(rejection(new Error("rejected before the first paint")));
    for (let i = 0; i < earlyErrorLimit; i++) window.dispatchEvent(rejection(new Error(`later ${i}`)));

    // The client sends them as it starts: the test's own transport hook
    // comes too late for them, so they are read as the scope hands them on.
    const events: Sentry.Event[] = [];
    Sentry.addEventProcessor((event) => {
      events.push(event);
      return event;
    });
    startTestReports();
    await vi.waitFor(() => expect(events.length).toBe(earlyErrorLimit), { timeout: 2000 });
    expect(valueOf(events[0])).toBe("failed before the first paint");
    expect(events[0].exception?.values?.[0]?.mechanism).toMatchObject({ handled: false });
    expect(valueOf(events[1])).toBe("rejected before the first paint");
    expect(valueOf(events[earlyErrorLimit - 1])).toBe(`later ${earlyErrorLimit - 3}`);
  });
});
