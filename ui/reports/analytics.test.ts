import ReactGA from "react-ga4";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { PageSettings } from "../api/config";
import { eventParameters, initAnalytics, sendEvent } from "./analytics";
import { ANALYTICS_FRAME_PATH, closeAnalyticsFrame } from "./analyticsFrameHost";
import { FRAME_READY, type AnalyticsFrameMessage } from "./analyticsMessages";
import { listenToPage } from "./analyticsTag";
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

const frames = () => Array.from(document.querySelectorAll("iframe"));

describe("analytics events", () => {
  it.each([
    [
      "heartbeat",
      heartbeatEvent,
      { name: "Heartbeat", params: { event_category: "User Engagement", event_label: "User Is Still Active" } },
    ],
    [
      "install",
      installModelEvent("llama 3 for chat"),
      {
        name: "Install Model",
        params: { event_category: "Model Manager", event_label: "Llama 3 for Chat", non_interaction: true, transport: "xhr" },
      },
    ],
    [
      "uninstall",
      uninstallModelEvent("ops@example.com"),
      {
        name: "Uninstall Model",
        params: {
          event_category: "Model Manager",
          event_label: "REDACTED (Potential Email Address)",
          non_interaction: true,
          transport: "xhr",
        },
      },
    ],
  ])("the %s event on the wire", (_name, event, wire) => {
    expect(eventParameters(event)).toEqual(wire);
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

describe("the page's side: everything goes to the sandboxed frame", () => {
  beforeEach(() => settings({}));
  afterEach(() => closeAnalyticsFrame());

  const say = (source: MessageEventSource | null, data: unknown) =>
    window.dispatchEvent(new MessageEvent("message", { source, data }));

  it("opens one hidden frame of its own opaque origin and posts only once it listens, in order", () => {
    sendEvent(heartbeatEvent);
    initAnalytics({ user_id: "acc-1", client_id: "dev-1", app_version: "0.2.2" });
    const [frame] = frames();
    expect(frames()).toHaveLength(1);
    expect(frame.getAttribute("sandbox")).toBe("allow-scripts");
    expect(frame.getAttribute("src")).toBe(ANALYTICS_FRAME_PATH);
    expect(frame.hidden).toBe(true);
    const post = vi.spyOn(frame.contentWindow!, "postMessage").mockImplementation(() => {});
    frame.dispatchEvent(new Event("load"));
    say(window, FRAME_READY);
    say(frame.contentWindow, "ready");
    expect(post).not.toHaveBeenCalled();
    say(frame.contentWindow, FRAME_READY);
    sendEvent(uninstallModelEvent("llama"));
    expect(frames()).toHaveLength(1);
    expect(post.mock.calls).toEqual([
      [
        { kind: "event", name: "Heartbeat", params: { event_category: "User Engagement", event_label: "User Is Still Active" } },
        "*",
      ],
      [
        {
          kind: "init",
          measurementId: "G-TEST",
          scriptUrl: "http://127.0.0.1:4000/gtag/js",
          options: { user_id: "acc-1", client_id: "dev-1", app_version: "0.2.2" },
        },
        "*",
      ],
      [
        {
          kind: "event",
          name: "Uninstall Model",
          params: { event_category: "Model Manager", event_label: "Llama", non_interaction: true, transport: "xhr" },
        },
        "*",
      ],
    ]);
  });

  it.each([
    ["no measurement id", { ANALYTICS_MEASUREMENT_ID: "" }],
    ["no tag script", { ANALYTICS_SCRIPT_URL: "" }],
  ])("is off with %s: no frame", (_name, s) => {
    settings(s);
    sendEvent(heartbeatEvent);
    initAnalytics({});
    expect(frames()).toHaveLength(0);
    expect(document.querySelectorAll("script")).toHaveLength(0);
  });
});

describe("the frame's side: the tag", () => {
  const parent = { postMessage: vi.fn() };
  let deliver: (source: unknown, data: unknown) => void;
  const pushed = () => (window.dataLayer ?? []).map((a) => Array.from(a as ArrayLike<unknown>));
  const init: AnalyticsFrameMessage = {
    kind: "init",
    measurementId: "G-TEST",
    scriptUrl: "http://127.0.0.1:4000/gtag/js",
    options: { user_id: "acc-1", client_id: "dev-1", app_version: "0.2.2" },
  };
  const beat: AnalyticsFrameMessage = { kind: "event", name: "Heartbeat", params: { event_category: "User Engagement" } };

  beforeEach(() => {
    parent.postMessage.mockClear();
    ReactGA.reset();
    delete window.gtag;
    delete window.dataLayer;
    document.querySelectorAll("script").forEach((s) => s.remove());
    let listener: ((e: MessageEvent) => void) | undefined;
    const frame = { parent, addEventListener: (_type: string, l: (e: MessageEvent) => void) => (listener = l) };
    listenToPage(frame as unknown as Window);
    deliver = (source, data) => listener!({ source, data } as MessageEvent);
  });

  it("says that it listens, queues events before the configuration, then loads the tag as a file and configures it once", () => {
    expect(parent.postMessage.mock.calls).toEqual([[FRAME_READY, "*"]]);
    deliver(parent, beat);
    expect(pushed()).toEqual([["event", "Heartbeat", { event_category: "User Engagement" }]]);
    deliver(parent, init);
    deliver(parent, { ...init, options: { user_id: "acc-2" } });
    const scripts = Array.from(document.querySelectorAll("script"));
    expect(scripts.map((s) => s.getAttribute("src"))).toEqual(["http://127.0.0.1:4000/gtag/js?id=G-TEST"]);
    expect(scripts.every((s) => s.textContent === "")).toBe(true);
    expect(pushed().filter((a) => a[0] === "config")).toEqual([["config", "G-TEST", init.options]]);
  });

  it.each([
    ["from another window", {}, init],
    ["of another kind", parent, { kind: "eval", code: "1" }],
    ["with a script that is no web address", parent, { ...init, scriptUrl: "javascript:alert(1)" }],
    ["with options beyond the three", parent, { ...init, options: { user_id: "a", send_page_view: false } }],
    ["with an event whose parameters hold code", parent, { kind: "event", name: "x", params: { f: () => 1 } }],
    ["that is no object", parent, "init"],
  ])("ignores a message %s", (_name, source, data) => {
    deliver(source, data);
    expect(window.dataLayer).toBeUndefined();
    expect(document.querySelectorAll("script")).toHaveLength(0);
  });
});
