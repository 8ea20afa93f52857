import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { appPopups } from "../../components/appPopups";
import { initialAppState, useAppStore } from "../../state/appStore";
import { installBridge } from "../../test/nativeBridge";
import { testQueryClient } from "../../test/testQueryClient";
import { modelKeys } from "../listModel";
import type { ModelRecord } from "../modelRecord";
import { initialModelState } from "../modelStore";
import { useModelStore } from "../modelStore";
import { image, record } from "../testModels";
import { renderModels, systemFacts } from "../testRender";
import { FirstInstallTour } from "./FirstInstallTour";
import { TOUR_MARK_KEY } from "./tourRules";

// The animation player needs a canvas, which the test DOM has not.
vi.mock("lottie-react", () => ({ LottieLight: () => null }));

const D = "mdl-default";

function show(models: ModelRecord[], path = "/main/train-ai") {
  const client = testQueryClient();
  client.setQueryData(modelKeys.list, models);
  const clicked = vi.fn();
  renderModels(
    <>
      <button type="button" id="tab-menu-manage-models" onClick={clicked}>
        Models
      </button>
      <FirstInstallTour />
    </>,
    path,
    client,
  );
  return clicked;
}

const intro = () => screen.queryByRole("dialog", { name: "Welcome to Zeva AI PC" });

// The stacking level an overlay's class gives it ("z-40", "z-[65]").
const level = (element: Element) => Number(/(?:^|\s)z-\[?(\d+)\]?(?:\s|$)/.exec(element.className)?.[1] ?? NaN);

afterEach(cleanup);
beforeEach(() => {
  window.localStorage.clear();
  window.__zeva_settings = { CLIENT_IDENTIFIER: "000000000000000000", DEFAULT_MODEL_ID: D, DOCKER_DOCS_URL: "" };
  useAppStore.setState(initialAppState);
  useModelStore.setState(initialModelState);
  installBridge(systemFacts());
});

describe("FirstInstallTour", () => {
  it("offers the intro once, when no update waits and the default model is missing", async () => {
    useAppStore.setState({ hasUpdate: true });
    show([record(D, "zeva/d:1")]);
    expect(intro()).toBeNull();
    expect(window.localStorage.getItem(TOUR_MARK_KEY)).toBeNull();
    act(() => useAppStore.setState({ hasUpdate: false }));
    expect(intro()).not.toBeNull();
    expect(window.localStorage.getItem(TOUR_MARK_KEY)).not.toBeNull();
    // It cannot be dismissed.
    fireEvent.keyDown(window, { key: "Escape" });
    expect(intro()).not.toBeNull();
    cleanup();
    show([record(D, "zeva/d:1")]);
    expect(intro()).toBeNull();
  });

  it("writes the mark and offers nothing when the default model is installed", () => {
    useAppStore.setState({ hasUpdate: false });
    show([record(D, "zeva/d:1", { localImage: image("1", "zeva/d:1") })]);
    expect(intro()).toBeNull();
    expect(window.localStorage.getItem(TOUR_MARK_KEY)).not.toBeNull();
  });

  it("leads to the models entry; only the highlighted element and Skip react", async () => {
    useAppStore.setState({ hasUpdate: false });
    const clicked = show([record(D, "zeva/d:1")]);
    fireEvent.click(screen.getByRole("button", { name: "Get Started" }));
    await waitFor(() => expect(screen.getByTestId("tour-highlight")).toBeInTheDocument(), { timeout: 2000 });
    expect(screen.getByRole("tooltip")).toHaveTextContent("Install a variety of AI models to collect more ZEVA.");
    fireEvent.click(screen.getByTestId("tour-blocker"));
    expect(clicked).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("tour-highlight"));
    expect(clicked).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Skip" }));
    expect(screen.queryByTestId("highlight-tour")).toBeNull();
  });

  it("lets a question opened during the tour stand above it and its Skip button", async () => {
    useAppStore.setState({ hasUpdate: false });
    show([record(D, "zeva/d:1")]);
    fireEvent.click(screen.getByRole("button", { name: "Get Started" }));
    await waitFor(() => expect(screen.getByTestId("tour-highlight")).toBeInTheDocument(), { timeout: 2000 });
    let answer: Promise<string | undefined> = Promise.resolve(undefined);
    act(() => {
      answer = appPopups.openAskPopup({
        title: "Close?",
        message: "",
        buttons: [{ id: "cancel", label: "Cancel", className: "" }],
      });
    });
    const question = screen.getByRole("dialog", { name: "Close?" }).parentElement!;
    const skip = screen.getByRole("button", { name: "Skip" });
    expect(level(question)).toBeGreaterThan(level(screen.getByTestId("highlight-tour")));
    expect(level(question)).toBeGreaterThan(level(skip));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await expect(answer).resolves.toBe("cancel");
  });

  it("left within 500 ms of Get Started, leaves no start timer behind", () => {
    useAppStore.setState({ hasUpdate: false });
    show([record(D, "zeva/d:1")]);
    const set = vi.spyOn(globalThis, "setTimeout");
    const clear = vi.spyOn(globalThis, "clearTimeout");
    fireEvent.click(screen.getByRole("button", { name: "Get Started" }));
    const at = set.mock.calls.findIndex(([, delay]) => delay === 500);
    expect(at).toBeGreaterThanOrEqual(0);
    const timer: unknown = set.mock.results[at].value;
    cleanup();
    expect(clear).toHaveBeenCalledWith(timer);
    set.mockRestore();
    clear.mockRestore();
  });
});
