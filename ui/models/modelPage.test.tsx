// The model page's details dialog and install control, rendered as the page
// does.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installBridge } from "../test/nativeBridge";
import { InstallButton } from "./InstallButton";
import { ModelManagerPage } from "./ModelManagerPage";
import { initialModelState, useModelStore } from "./modelStore";
import { image, record } from "./testModels";
import { renderModels, systemFacts } from "./testRender";

// The network's list never answers: the page shows the store as set here.
vi.mock("../api/configModels", () => ({ getConfigModels: () => new Promise(() => {}) }));

afterEach(cleanup);
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  useModelStore.setState(initialModelState);
});

describe("the details dialog", () => {
  it("slides out, rather than vanishing, when its tab's list empties", async () => {
    useModelStore.getState().setAllModels([record("m", "zeva/m:1", { name: "Only Model" })]);
    installBridge(systemFacts());
    renderModels(<ModelManagerPage />);
    fireEvent.click(await screen.findByText("Only Model"));
    const dialog = await screen.findByRole("dialog", { name: "Only Model" });
    await waitFor(() => expect(dialog.className).toContain("translate-x-0"));
    // Installed meanwhile: the tab "all" has nothing left.
    act(() =>
      useModelStore
        .getState()
        .setAllModels([record("m", "zeva/m:1", { name: "Only Model", localImage: image("1", "zeva/m:1") })]),
    );
    expect(screen.getByTestId("no-models")).toBeInTheDocument();
    expect(screen.getByRole("dialog", { name: "Only Model" }).className).toContain("translate-x-full");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  }, 20_000);
});

describe("the install control", () => {
  it("starts one pull on a quick double click, before Docker's check answers", async () => {
    useModelStore.getState().setAllModels([record("m1", "zeva/m:1")]);
    let answer: (installed: boolean) => void = () => {};
    const bridge = installBridge({
      ...systemFacts(),
      docker_is_docker_desktop_installed: () => new Promise((resolve) => (answer = resolve)),
      docker_pull_image: () => new Promise(() => {}),
    });
    renderModels(<InstallButton modelId="m1" />);
    const button = await screen.findByRole("button", { name: "Install" });
    await waitFor(() => expect(button).toBeEnabled());
    fireEvent.click(button);
    fireEvent.click(button);
    expect(button).toBeDisabled();
    await act(async () => answer(true));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "docker_pull_image")).toHaveLength(1));
    expect(bridge.calls.filter((c) => c.cmd === "docker_is_docker_desktop_installed")).toHaveLength(1);
  });

  it("one pull per model whichever of its controls is clicked", async () => {
    useModelStore.getState().setAllModels([record("m2", "zeva/m:1")]);
    const answers: ((installed: boolean) => void)[] = [];
    const bridge = installBridge({
      ...systemFacts(),
      docker_is_docker_desktop_installed: () => new Promise((resolve) => answers.push(resolve)),
      docker_pull_image: () => new Promise(() => {}),
    });
    renderModels(
      <>
        <InstallButton modelId="m2" />
        <InstallButton modelId="m2" size="large" />
      </>,
    );
    const [small, large] = await screen.findAllByRole("button", { name: "Install" });
    await waitFor(() => expect(large).toBeEnabled());
    fireEvent.click(small);
    fireEvent.click(large);
    await act(async () => answers.forEach((answer) => answer(true)));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "docker_pull_image")).toHaveLength(1));
  });

  it("draws the ring's trail in #ffffff1f under the progress, nothing over it", async () => {
    useModelStore.getState().setAllModels([record("m", "zeva/m:1", { isDownloading: true })]);
    installBridge(systemFacts());
    const { container } = renderModels(<InstallButton modelId="m" />);
    const circles = [...container.querySelectorAll("[data-install-state=downloading] circle")].map((c) =>
      c.getAttribute("stroke"),
    );
    expect(circles).toEqual(["#ffffff1f", "#8D38FD"]);
  });
});
