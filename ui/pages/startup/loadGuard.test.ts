import { fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { installBridge } from "../../test/nativeBridge";

// Each test loads the guard afresh, as a page load does.
async function loadGuard() {
  vi.resetModules();
  const guard = await import("./loadGuard");
  const reports = await import("../../reports/earlyErrors");
  return { ...guard, ...reports };
}

const failWhileLoading = (message: string) => window.dispatchEvent(new ErrorEvent("error", { error: new Error(message) }));

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
});

describe("the load guard", () => {
  it("shows the window with the error screen when a module fails to load, and keeps the error", async () => {
    const bridge = installBridge();
    const { takeEarlyErrors } = await loadGuard();
    vi.spyOn(console, "error").mockImplementation(() => {});
    failWhileLoading("appStore failed while loading");
    failWhileLoading("a second failure");

    expect(screen.getByRole("alert")).toHaveTextContent("Oops! Something went wrong...appStore failed while loadingTry again");
    await vi.waitFor(() => expect(bridge.calls).toEqual([{ cmd: "plugin:window|show", args: { label: "main" } }]));
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toEqual(["plugin:window|show", "plugin:process|restart"]));
    expect(takeEarlyErrors().map((e) => (e.value as Error).message)).toEqual([
      "appStore failed while loading",
      "a second failure",
    ]);
  });

  it("leaves an error after the page's modules have loaded to the page, and keeps it", async () => {
    const bridge = installBridge();
    const { pageModulesLoaded, takeEarlyErrors } = await loadGuard();
    pageModulesLoaded();
    failWhileLoading("thrown by a handler");

    expect(document.getElementById("root")).toBeEmptyDOMElement();
    expect(bridge.calls).toEqual([]);
    expect(takeEarlyErrors().map((e) => (e.value as Error).message)).toEqual(["thrown by a handler"]);
  });
});
