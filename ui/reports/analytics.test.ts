import ReactGA from "react-ga4";
import { beforeEach, describe, expect, it } from "vitest";

import type { PageSettings } from "../api/config";
import { eventParameters, initAnalytics, sendEvent } from "./analytics";
import { heartbeatEvent } from "./GA4HeartbeatTracker";
import { installModelEvent, uninstallModelEvent } from "./modelAnalytics";
import { reportSettings } from "./reportSettings";

function settings(s: Partial<PageSettings>) {
  window.__zeva_settings = {
    CLIENT_IDENTIFIER: "c",
    DEFAULT_MODEL_ID: "mdl-test",
    REPORT_DSN: "",
    ANALYTICS_MEASUREMENT_ID: "G-TEST",
    ANALYTICS_SCRIPT_URL: "http://127.0.0.1:4000/gtag/js",
    ...s,
  };
}

const pushed = () => (window.dataLayer ?? []).map((a) => Array.from(a as ArrayLike<unknown>));

describe("analytics", () => {
  beforeEach(() => {
    ReactGA.reset();
    delete window.gtag;
    delete window.dataLayer;
    document.querySelectorAll("script").forEach((s) => s.remove());
    settings({});
  });

  it.each([
    ["heartbeat", heartbeatEvent, { name: "Heartbeat", params: { event_category: "User Engagement", event_label: "User Is Still Active" } }],
    ["install", installModelEvent("llama 3 for chat"), { name: "Install Model", params: { event_category: "Model Manager", event_label: "Llama 3 for Chat", non_interaction: true, transport: "xhr" } }],
    ["uninstall", uninstallModelEvent("ops@example.com"), { name: "Uninstall Model", params: { event_category: "Model Manager", event_label: "REDACTED (Potential Email Address)", non_interaction: true, transport: "xhr" } }],
  ])("the %s event on the wire", (_name, event, wire) => {
    expect(eventParameters(event)).toEqual(wire);
  });

  it("queues events before the start, then loads the tag as a file and configures it once", () => {
    sendEvent(heartbeatEvent);
    expect(pushed()).toEqual([["event", "Heartbeat", { event_category: "User Engagement", event_label: "User Is Still Active" }]]);
    initAnalytics({ user_id: "acc-1", client_id: "dev-1", app_version: "0.2.2" });
    initAnalytics({ user_id: "acc-2" });
    const scripts = Array.from(document.querySelectorAll("script"));
    expect(scripts.map((s) => s.getAttribute("src"))).toEqual(["http://127.0.0.1:4000/gtag/js?id=G-TEST"]);
    expect(scripts.every((s) => s.textContent === "")).toBe(true);
    expect(pushed().filter((a) => a[0] === "config")).toEqual([["config", "G-TEST", { user_id: "acc-1", client_id: "dev-1", app_version: "0.2.2" }]]);
  });

  it.each([
    ["no measurement id", { ANALYTICS_MEASUREMENT_ID: "" }],
    ["no tag script", { ANALYTICS_SCRIPT_URL: "" }],
  ])("is off with %s", (_name, s) => {
    settings(s);
    sendEvent(heartbeatEvent);
    initAnalytics({});
    expect(window.dataLayer).toBeUndefined();
    expect(document.querySelectorAll("script")).toHaveLength(0);
  });

  it.each([
    [undefined, 28_000],
    ["", 28_000],
    ["1500", 1500],
    ["-5", 28_000],
    ["soon", 28_000],
  ])("the heartbeat period with the test setting %j is %d ms", (test, period) => {
    settings({ TEST_HEARTBEAT_MS: test });
    expect(reportSettings().heartbeatMs).toBe(period);
  });
});
