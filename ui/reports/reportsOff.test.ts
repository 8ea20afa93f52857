import * as Sentry from "@sentry/react";
import { describe, expect, it, vi } from "vitest";

import { startTestReports } from "../test/reportCapture";

describe("crash reports without a service address", () => {
  it("are off and say so once on the console", () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    startTestReports({ REPORT_DSN: "" });
    expect(Sentry.getClient()).toBeUndefined();
    expect(info.mock.calls).toEqual([["Crash reports are off: no REPORT_DSN is set"]]);
  });

  it("a malformed address never stops the page", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(() => startTestReports({ REPORT_DSN: "not an address" })).not.toThrow();
  });
});
