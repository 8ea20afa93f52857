import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { jobTimings } from "../../jobs/jobTimings";
import { initialAppState, useAppStore } from "../../state/appStore";
import { initialJobState, useJobStore } from "../../state/jobStore";
import { installBridge } from "../../test/nativeBridge";
import { testQueryClient } from "../../test/testQueryClient";
import { MainPageLayout } from "./MainPageLayout";

// The tour's animation needs a canvas, which the test document lacks.
vi.mock("lottie-react", () => ({ LottieLight: () => null }));

const saved = { ...jobTimings };
const member = { accountId: "1", memberInfo: { fullName: "A", email: "a@b.c", phone: "", avatar: "" } };

function renderLayout() {
  const client = testQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/main/train-ai"]}>
        <Routes>
          <Route path="/main" element={<MainPageLayout />}>
            <Route path="train-ai" element={<p>train page</p>} />
          </Route>
          <Route path="/login/qr" element={<p>sign-in page</p>} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const dockerLines = () =>
  (useJobStore.getState().flushLogs(), useJobStore.getState()).logs
    .map((l) => `${l.level}: ${l.message}`)
    .filter((l) => l.includes("[Docker]"))
    .reverse();

beforeEach(() => {
  jobTimings.dockerPingMs = 30;
  localStorage.clear();
  useJobStore.getState().flushLogs();
  useJobStore.setState(initialJobState());
  useAppStore.setState({ ...initialAppState, memberInfo: member, accessToken: "t", device: "d" });
  window.config = {
    ZEVA_AI_BASE_URL: "http://127.0.0.1:9",
    JOB_LOG_SOCKET_URL: "http://127.0.0.1:9",
    JOB_LOG_SOCKET_USERNAME: "u",
    JOB_LOG_SOCKET_PASSWORD: "p",
    ACCOUNT_SERVICE_NAME: "s",
    ENV: "PRODUCTION",
  } as never;
});

afterEach(() => Object.assign(jobTimings, saved));

describe("MainPageLayout", () => {
  it("sends a visitor without member information to the sign-in page", () => {
    installBridge();
    useAppStore.setState({ memberInfo: null });
    renderLayout();
    expect(screen.getByText("sign-in page")).toBeInTheDocument();
  });

  it("starts Docker once, follows the ping and cleans up job containers each time Docker turns ready", async () => {
    // Ready, then gone, then back: each answer follows the line the last
    // one led to, so no state is skipped however the renders fall.
    const bridge = installBridge({
      docker_ping: () => (dockerLines().length === 2 ? Promise.reject("Docker is not running: gone") : "OK"),
    });
    const view = renderLayout();
    expect(screen.getByText("train page")).toBeInTheDocument();
    expect(typeof window.handleDockerLogs).toBe("function");
    await waitFor(
      () =>
        expect(dockerLines()).toEqual([
          "info: [Docker] Waiting for Docker to be ready...",
          "info: [Docker] Docker is ready, ready to start jobs",
          "error: [Docker] Docker is not ready",
          "info: [Docker] Docker is ready, ready to start jobs",
        ]),
      { timeout: 5000 },
    );
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "docker_remove_all_mervane_containers")).toHaveLength(2), {
      timeout: 5000,
    });
    expect(bridge.calls.filter((c) => c.cmd === "docker_config_and_start")).toHaveLength(1);
    view.unmount();
    expect(window.handleDockerLogs).toBeUndefined();
    const pings = bridge.calls.filter((c) => c.cmd === "docker_ping").length;
    await new Promise((r) => setTimeout(r, 100));
    expect(bridge.calls.filter((c) => c.cmd === "docker_ping")).toHaveLength(pings);
  });
});
