import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { DockerStatus } from "../../jobs/jobLoopStatus";
import type { EngineProblem } from "../../native/commands";
import { installBridge } from "../../test/nativeBridge";
import { renderScreen, useEnglish } from "../../test/renderScreen";
import { MainPageContext } from "../main/MainPageContext";
import { ErrorDiagnosis } from "./ErrorDiagnosis";

beforeAll(useEnglish);
vi.setConfig({ testTimeout: 30_000 });

const withStatus = (dockerStatus: DockerStatus) => (
  <MainPageContext.Provider value={{ dockerStatus, cloudComputingStatus: "connected" }}>
    <ErrorDiagnosis />
  </MainPageContext.Provider>
);

const flush = () => act(async () => {});
const row = (name: string) => screen.getByTestId(`check-${name}`);

describe("ErrorDiagnosis", () => {
  let installed = true;
  let engineProblem: EngineProblem | null = null;
  let bridge: ReturnType<typeof installBridge>;
  beforeEach(() => {
    vi.useFakeTimers();
    installed = true;
    engineProblem = null;
    window.__zeva_os = {
      platform: "linux",
      arch: "x86_64",
      eol: "\n",
      family: "unix",
      os_type: "linux",
      version: "6",
      exe_extension: "",
    };
    window.__zeva_settings = { DOCKER_DOCS_URL: "https://docs.docker.com" } as never;
    bridge = installBridge({
      docker_is_docker_desktop_installed: () => installed,
      docker_config_and_start: () => null,
      docker_engine_problem: () => engineProblem,
    });
  });
  afterEach(() => vi.useRealTimers());

  const installedChecks = () => bridge.calls.filter((c) => c.cmd === "docker_is_docker_desktop_installed").length;
  const problemChecks = () => bridge.calls.filter((c) => c.cmd === "docker_engine_problem").length;

  it("counts Docker as not installed before the first answer, with the busy indicator while loading", async () => {
    renderScreen(withStatus("loading"));
    expect(screen.getByTestId("diagnosis-button")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("diagnosis-button"));
    expect(row("installed")).toHaveTextContent("Docker is not installedInstall Docker");
    expect(row("running").querySelector("img[alt=loading]")).not.toBeNull();
    await flush();
    expect(row("installed")).toHaveTextContent("Docker is installed");
  });

  it("hides the button when all three pass, and the open dialog says the system is ready", async () => {
    const view = renderScreen(withStatus("error"));
    await flush();
    fireEvent.click(screen.getByTestId("diagnosis-button"));
    view.rerender(withStatus("ready"));
    await flush();
    expect(screen.queryByTestId("diagnosis-button")).toBeNull();
    expect(screen.getByTestId("diagnosis-summary")).toHaveTextContent("Your system is ready to use Zeva AI.");
    expect(row("running")).toHaveTextContent("Docker is running");
  });

  it("follows the network state at once", async () => {
    renderScreen(withStatus("ready"));
    await flush();
    expect(screen.queryByTestId("diagnosis-button")).toBeNull();
    act(() => void window.dispatchEvent(new Event("offline")));
    fireEvent.click(screen.getByTestId("diagnosis-button"));
    expect(row("internet")).toHaveTextContent("Internet not reachable");
    act(() => void window.dispatchEvent(new Event("online")));
    expect(row("internet")).toHaveTextContent("Internet reachable");
  });

  it("checks the installation at mount, every 10 s and at each change of the Docker state", async () => {
    const view = renderScreen(withStatus("loading"));
    await flush();
    expect(installedChecks()).toBe(1);
    await act(async () => void vi.advanceTimersByTime(10_000));
    expect(installedChecks()).toBe(2);
    view.rerender(withStatus("error"));
    await flush();
    expect(installedChecks()).toBe(3);
    await act(async () => void vi.advanceTimersByTime(9_999));
    expect(installedChecks()).toBe(3);
    await act(async () => void vi.advanceTimersByTime(1));
    expect(installedChecks()).toBe(4);
  });

  it("offers Start Docker only when installed; a start stays busy 5 s, or until Docker is ready", async () => {
    installed = false;
    const view = renderScreen(withStatus("error"));
    await flush();
    fireEvent.click(screen.getByTestId("diagnosis-button"));
    expect(screen.getByRole("button", { name: "Start Docker" })).toBeDisabled();

    installed = true;
    await act(async () => void vi.advanceTimersByTime(10_000));
    fireEvent.click(screen.getByRole("button", { name: "Start Docker" }));
    await flush();
    expect(bridge.calls.some((c) => c.cmd === "docker_config_and_start")).toBe(true);
    expect(screen.queryByRole("button", { name: "Start Docker" })).toBeNull();
    await act(async () => void vi.advanceTimersByTime(4_999));
    expect(screen.queryByRole("button", { name: "Start Docker" })).toBeNull();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(screen.getByRole("button", { name: "Start Docker" })).toBeEnabled();

    fireEvent.click(screen.getByRole("button", { name: "Start Docker" }));
    await flush();
    view.rerender(withStatus("ready"));
    await flush();
    expect(row("running")).toHaveTextContent("Docker is running");
    expect(row("running").querySelector("img[alt=loading]")).toBeNull();
  });

  it("names an engine that refuses this user and the way to get access, with no start to offer", async () => {
    engineProblem = { cause: "access-denied", address: "/var/run/docker.sock", denial: "group", group: "docker" };
    const view = renderScreen(withStatus("ready"));
    await flush();
    expect(problemChecks()).toBe(0);

    view.rerender(withStatus("error"));
    await flush();
    expect(problemChecks()).toBe(1);
    fireEvent.click(screen.getByTestId("diagnosis-button"));
    expect(row("running")).toHaveTextContent("No permission to use Docker at /var/run/docker.sock");
    expect(screen.getByTestId("running-hint")).toHaveTextContent(
      "Add this user to the “docker” group, then sign out and sign in again.",
    );
    expect(screen.queryByRole("button", { name: "Start Docker" })).toBeNull();
    expect(row("running").querySelector("img[alt=loading]")).toBeNull();

    // Asked again with the installation, every 10 s while Docker fails: the
    // cure follows what the socket and its folders allow.
    engineProblem = { cause: "access-denied", address: "/var/run/docker.sock", denial: "owner", owner: "alice" };
    await act(async () => void vi.advanceTimersByTime(10_000));
    expect(screen.getByTestId("running-hint")).toHaveTextContent(
      "Only its owner “alice” may use Docker's socket. Use Docker as that user, or point DOCKER_HOST at an engine this user may use.",
    );
    engineProblem = {
      cause: "access-denied",
      address: "/run/user/1000/docker.sock",
      denial: "folder",
      folder: "/run/user/1000",
    };
    await act(async () => void vi.advanceTimersByTime(10_000));
    expect(row("running")).toHaveTextContent("No permission to use Docker at /run/user/1000/docker.sock");
    expect(screen.getByTestId("running-hint")).toHaveTextContent(
      "This user may not enter the folder /run/user/1000 on the way to Docker's socket. Point DOCKER_HOST at an engine this user may reach.",
    );
    expect(screen.queryByRole("button", { name: "Start Docker" })).toBeNull();

    engineProblem = { cause: "no-engine", address: "/var/run/docker.sock" };
    await act(async () => void vi.advanceTimersByTime(10_000));
    expect(problemChecks()).toBe(4);
    expect(row("running")).toHaveTextContent("Docker is not started");
    expect(screen.queryByTestId("running-hint")).toBeNull();
    expect(screen.getByRole("button", { name: "Start Docker" })).toBeEnabled();

    engineProblem = { cause: "unreachable", address: "tcp://build-host:2375" };
    await act(async () => void vi.advanceTimersByTime(10_000));
    expect(row("running")).toHaveTextContent("Docker cannot be reached at tcp://build-host:2375");
    expect(screen.getByRole("button", { name: "Start Docker" })).toBeEnabled();

    view.rerender(withStatus("ready"));
    await flush();
    expect(row("running")).toHaveTextContent("Docker is running");
    await act(async () => void vi.advanceTimersByTime(10_000));
    expect(problemChecks()).toBe(5);
  });

  it("opens this platform's installation guide in the browser", async () => {
    installed = false;
    renderScreen(withStatus("error"));
    await flush();
    fireEvent.click(screen.getByTestId("diagnosis-button"));
    fireEvent.click(screen.getByRole("button", { name: "Install Docker" }));
    await flush();
    expect(bridge.calls.find((c) => c.cmd === "plugin:opener|open_url")?.args).toEqual({
      url: "https://docs.docker.com/desktop/setup/install/linux-install/",
    });
  });
});
