import { fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { earlyErrorStorageKey, takeEarlyErrors } from "../../reports/earlyErrors";
import { installBridge } from "../../test/nativeBridge";
import { defaultStartDeadlineMs, startDeadlineMs, watchPageStart } from "./startWatch";

// One page load: a fresh document and a fresh watch; the page's storage
// carries over, as in the client.
function loadPage(deadline = "") {
  delete window.__zeva_early_errors;
  delete window.__zeva_page_start;
  document.head.innerHTML = "";
  document.body.innerHTML = '<div id="root"></div>';
  window.__zeva_settings = { CLIENT_IDENTIFIER: "client", DEFAULT_MODEL_ID: "mdl", PAGE_START_DEADLINE_MS: deadline };
  const bridge = installBridge();
  return { bridge, start: watchPageStart() };
}

const throwWhileLoading = (message: string) => window.dispatchEvent(new ErrorEvent("error", { error: new Error(message) }));
const rejection = (reason: unknown) => window.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason }));

function failToLoad(tag: "script" | "link", address: string) {
  const element = document.createElement(tag);
  if (element instanceof HTMLScriptElement) element.src = address;
  if (element instanceof HTMLLinkElement) {
    element.rel = "modulepreload";
    element.href = address;
  }
  document.head.append(element);
  element.dispatchEvent(new Event("error"));
}

const messages = () => takeEarlyErrors().map((e) => (e.value as Error).message);
const stored = () =>
  (JSON.parse(localStorage.getItem(earlyErrorStorageKey) ?? "[]") as { message: string }[]).map((e) => e.message);

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => vi.useRealTimers());

describe("the start watch", () => {
  it("shows the window with the error screen when a module fails while the page loads, and keeps the error for later", async () => {
    const { bridge } = loadPage();
    throwWhileLoading("appStore failed while loading");
    throwWhileLoading("a second failure");

    expect(screen.getByRole("alert")).toHaveTextContent("Oops! Something went wrong...appStore failed while loadingTry again");
    await vi.waitFor(() => expect(bridge.calls).toEqual([{ cmd: "plugin:window|show", args: { label: "main" } }]));
    expect(stored()).toEqual(["appStore failed while loading"]);
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toEqual(["plugin:window|show", "plugin:process|restart"]));
    expect(messages()).toEqual(["appStore failed while loading", "a second failure"]);
  });

  it.each([
    ["script", "app://localhost/assets/index-x.js"],
    ["link", "app://localhost/assets/shared-y.js"],
  ] as const)("takes a %s of the page that fails to load for a failed start", async (tag, address) => {
    const { bridge } = loadPage();
    failToLoad(tag, address);

    const text = `A script of the page failed to load: ${address}`;
    expect(screen.getByRole("alert")).toHaveTextContent(text);
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toEqual(["plugin:window|show"]));
    expect(stored()).toEqual([text]);
  });

  it("leaves what fails after the modules have loaded to the page, and keeps it for this load's report only", () => {
    const { bridge, start } = loadPage();
    start.modulesLoaded();
    throwWhileLoading("thrown by a handler");
    failToLoad("script", "app://localhost/assets/late.js");
    const picture = document.createElement("img");
    document.body.append(picture);
    picture.dispatchEvent(new Event("error"));
    start.shown();

    expect(document.getElementById("root")).toBeEmptyDOMElement();
    expect(bridge.calls).toEqual([]);
    expect(stored()).toEqual([]);
    expect(messages()).toEqual(["thrown by a handler"]);
  });

  it("shows the error screen when the page has not shown itself by the deadline, with what it saw", async () => {
    vi.useFakeTimers();
    const { bridge, start } = loadPage("2000");
    start.modulesLoaded();
    vi.advanceTimersByTime(1999);
    expect(document.getElementById("root")).toBeEmptyDOMElement();
    vi.advanceTimersByTime(1);
    expect(screen.getByRole("alert")).toHaveTextContent("The page did not start within 2 s");
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["plugin:window|show"]);

    loadPage("2000");
    rejection(new Error("the texts did not load"));
    vi.advanceTimersByTime(2000);
    expect(screen.getByRole("alert")).toHaveTextContent("the texts did not load");
    expect(messages()).toEqual([
      "The page did not start within 2 s",
      "the texts did not load",
      "The page did not start within 2 s",
    ]);
  });

  it("ends its deadline once the page has shown itself", () => {
    vi.useFakeTimers();
    const { bridge, start } = loadPage("2000");
    start.modulesLoaded();
    start.shown();
    vi.advanceTimersByTime(60_000);
    expect(document.getElementById("root")).toBeEmptyDOMElement();
    expect(bridge.calls).toEqual([]);
  });

  it("shows the error screen for a start the page gives up, and keeps the error", () => {
    const { start } = loadPage();
    start.modulesLoaded();
    start.failed("Command load_env_config not found");
    expect(screen.getByRole("alert")).toHaveTextContent("Command load_env_config not found");
    expect(stored()).toEqual(["Command load_env_config not found"]);
  });

  it("hands a failed load's errors to the next load's report, the earlier first, and then forgets them", () => {
    loadPage();
    throwWhileLoading("the first load failed");
    const { start } = loadPage();
    start.modulesLoaded();
    throwWhileLoading("the second load threw later");
    start.shown();

    const taken = takeEarlyErrors();
    expect(taken.map((e) => [e.kind, (e.value as Error).message])).toEqual([
      ["error", "the first load failed"],
      ["error", "the second load threw later"],
    ]);
    expect((taken[0].value as Error).stack).toContain("the first load failed");
    expect(localStorage.getItem(earlyErrorStorageKey)).toBeNull();
  });

  it.each([
    ["", defaultStartDeadlineMs],
    [undefined, defaultStartDeadlineMs],
    ["soon", defaultStartDeadlineMs],
    ["0", defaultStartDeadlineMs],
    ["-5", defaultStartDeadlineMs],
    ["2500", 2500],
  ])("reads the deadline %j as %i ms", (setting, ms) => {
    expect(startDeadlineMs({ PAGE_START_DEADLINE_MS: setting })).toBe(ms);
  });
});
