import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { ImagePullProgress } from "../native/pullProgress";
import { useNotifications } from "../state/notifications";
import { installBridge } from "../test/nativeBridge";
import streams from "./fixtures/pullStreams.json";
import { InstallButton } from "./InstallButton";
import { initialModelState, useModelStore } from "./modelStore";
import { flushPullItems } from "./pullLogs";
import { SelectedModelStatus } from "./SelectedModelStatus";
import { image, record } from "./testModels";
import { renderModels, systemFacts } from "./testRender";
import { ToggleEnableModel } from "./ToggleEnableModel";

const fresh = streams.fresh as ImagePullProgress[];
const reference = fresh[0].imageName;
const notices = () => useNotifications.getState().notices.map((n) => [n.kind, n.text]);
const model = () => useModelStore.getState().allModels[0];

// A pull that hands out the given items and then settles as told.
function pullWith(items: ImagePullProgress[], outcome: () => unknown) {
  return async () => {
    for (const item of items) window.handleDockerPullingLogs?.(item);
    await new Promise((resolve) => setTimeout(resolve, 10));
    return outcome();
  };
}

afterEach(cleanup);

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  useModelStore.setState(initialModelState);
  useNotifications.setState({ notices: [] });
});

describe("installing", () => {
  beforeEach(() =>
    useModelStore.getState().setAllModels([record("m", reference, { name: "Text Runner", prevDockerName: null })]),
  );

  it("pulls with the previous version, follows the progress and reports success", async () => {
    useModelStore.getState().setAllModels([record("m", reference, { name: "Text Runner", prevDockerName: "zeva/old:1" })]);
    let finish: (value: null) => void = () => {};
    const bridge = installBridge({
      ...systemFacts(),
      docker_is_docker_desktop_installed: () => true,
      docker_pull_image: () => new Promise((resolve) => (finish = resolve)),
    });
    renderModels(<InstallButton modelId="m" size="large" />);
    fireEvent.click(await screen.findByRole("button", { name: "Install" }));
    await waitFor(() => expect(screen.getByText("Downloading (0.0%)")).toBeInTheDocument());
    act(() => {
      for (const item of fresh.slice(0, 6)) window.handleDockerPullingLogs?.(item);
      flushPullItems();
    });
    expect(screen.getByText("Downloading (3.5%)")).toBeInTheDocument();
    expect(screen.getByText("35.71KB of 1.01MB downloaded")).toBeInTheDocument();
    act(() => {
      for (const item of fresh.slice(6)) window.handleDockerPullingLogs?.(item);
      flushPullItems();
    });
    expect(screen.getByRole("button", { name: /Installing/ })).toBeDisabled();
    await act(async () => finish(null));
    expect(bridge.calls.find((c) => c.cmd === "docker_pull_image")?.args).toEqual({ image: reference, prevImage: "zeva/old:1" });
    expect(model().isDownloading).toBe(false);
    expect(notices()).toContainEqual(["success", "Text Runner installed successfully"]);
  });

  it("a pull failing mid-stream leaves the card ready to install again, with the reason", async () => {
    let failures = 0;
    installBridge({
      ...systemFacts(),
      docker_is_docker_desktop_installed: () => true,
      // Every layer is down and unpacking when the stream breaks.
      docker_pull_image: pullWith(fresh.slice(0, 13), () => {
        failures += 1;
        return Promise.reject(`Error pulling image ${reference}: unexpected EOF`);
      }),
    });
    renderModels(<InstallButton modelId="m" size="large" />);
    fireEvent.click(await screen.findByRole("button", { name: "Install" }));
    await waitFor(() => expect(notices()).toContainEqual(["error", "Text Runner installed failed"]));
    expect(model()).toMatchObject({ isDownloading: false, downloadInfo: [] });
    expect(screen.getByTestId("install-failed")).toHaveTextContent("unexpected EOF");
    const again = screen.getByRole("button", { name: "Install" });
    expect(again).toBeEnabled();
    fireEvent.click(again);
    await waitFor(() => expect(failures).toBe(2));
  });

  it("stops with a notice when Docker is not installed", async () => {
    const bridge = installBridge({ ...systemFacts(), docker_is_docker_desktop_installed: () => false });
    renderModels(<InstallButton modelId="m" />);
    fireEvent.click(await screen.findByRole("button", { name: "Install" }));
    await waitFor(() => expect(notices()).toContainEqual(["error", "Docker is not installed"]));
    expect(bridge.calls.some((c) => c.cmd === "docker_pull_image")).toBe(false);
  });

  it.each([
    [
      "requirements not met",
      { config: { gpu: { vram: { total: 65536 } }, ram: { total: 1024 }, disk: { total: 512 }, cpu: { model: "x" } } },
    ],
    ["coming soon", { topics: "audio,ComingSoon" }],
  ])("is disabled when %s", async (_, extra) => {
    useModelStore.getState().setAllModels([record("m", reference, extra)]);
    installBridge(systemFacts());
    renderModels(<InstallButton modelId="m" />);
    await waitFor(() => expect(screen.getByRole("button", { name: "Install" })).toBeDisabled());
  });

  it("offers Update for an out-of-date model and nothing on a withdrawn model's card", () => {
    useModelStore
      .getState()
      .setAllModels([
        record("o", "zeva/o:2", { isOutOfDate: true, localImage: image("1", "zeva/o:1") }),
        record("d", "zeva/d:1", { isDiscontinued: true, localImage: image("2", "zeva/d:1") }),
      ]);
    installBridge(systemFacts());
    const { container } = renderModels(
      <>
        <InstallButton modelId="o" />
        <div data-testid="withdrawn">
          <InstallButton modelId="d" />
        </div>
      </>,
    );
    expect(screen.getByRole("button", { name: "Update" })).toBeInTheDocument();
    expect(screen.getByTestId("withdrawn")).toBeEmptyDOMElement();
    expect(container).toBeTruthy();
  });
});

describe("switching and uninstalling", () => {
  const installed = () =>
    useModelStore.getState().setAllModels([record("m", reference, { name: "Text Runner", localImage: image("sha", reference) })]);
  beforeEach(installed);

  const answer = async (id: string) => {
    const button = await screen.findByRole("button", { name: id });
    fireEvent.click(button);
  };

  it("switches on at once, and off only after confirm", async () => {
    installBridge(systemFacts());
    renderModels(<ToggleEnableModel modelId="m" />);
    const toggle = screen.getByRole("switch");
    fireEvent.click(toggle);
    await answer("Cancel");
    expect(model().isEnabled).toBe(true);
    fireEvent.click(toggle);
    await answer("Confirm");
    await waitFor(() => expect(model().isEnabled).toBe(false));
    fireEvent.click(toggle);
    expect(model().isEnabled).toBe(true);
  });

  it("a failed uninstall shows the engine's text and keeps the model installed", async () => {
    const engine = `Failed to remove image ${reference}: conflict: unable to remove repository reference (must force) - container 1f2e is using its referenced image`;
    const bridge = installBridge({ ...systemFacts(), docker_remove_image: () => Promise.reject(engine) });
    const uninstalled = vi.fn();
    renderModels(<SelectedModelStatus modelId="m" onUninstalled={uninstalled} />);
    fireEvent.click(screen.getByRole("button", { name: "Uninstall" }));
    await answer("Confirm");
    await waitFor(() => expect(notices()).toContainEqual(["error", engine]));
    expect(bridge.calls.find((c) => c.cmd === "docker_remove_image")?.args).toEqual({ image: reference });
    expect(uninstalled).not.toHaveBeenCalled();
    expect(model().localImage).toBeDefined();
    expect(screen.getByRole("button", { name: "Uninstall" })).toBeEnabled();
  });

  it("uninstalls after confirm and asks before anything else", async () => {
    const bridge = installBridge({ ...systemFacts(), docker_remove_image: () => null });
    const uninstalled = vi.fn();
    renderModels(<SelectedModelStatus modelId="m" onUninstalled={uninstalled} />);
    fireEvent.click(screen.getByRole("button", { name: "Uninstall" }));
    await answer("Cancel");
    expect(bridge.calls.some((c) => c.cmd === "docker_remove_image")).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Uninstall" }));
    await answer("Confirm");
    await waitFor(() => expect(uninstalled).toHaveBeenCalledTimes(1));
    expect(notices()).toContainEqual(["success", "Text Runner uninstalled successfully"]);
  });
});
