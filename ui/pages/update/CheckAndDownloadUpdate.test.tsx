import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import "../../i18n/i18n";
import { useAppStore, initialAppState } from "../../state/appStore";
import { initialJobState, useJobStore } from "../../state/jobStore";
import { useNotifications } from "../../state/notifications";
import { dropWaitingJobs, jobConsumerBusy, startJobConsumer } from "../../jobs/JobConsumer";
import { setJobModelSource } from "../../jobs/jobModels";
import { jobTimings } from "../../jobs/jobTimings";
import { sampleJob } from "../../test/jobOrders";
import { signOut } from "../profile/signOut";
import { installBridge } from "../../test/nativeBridge";
import { testQueryClient } from "../../test/testQueryClient";
import { NotificationArea } from "../frame/NotificationArea";
import { checkUpdateRef } from "../../components/popupRefs";
import { CheckAndDownloadUpdate, updateTimings } from "./CheckAndDownloadUpdate";

const offered = { rid: 7, version: "0.2.3", currentVersion: "0.2.2", body: "\nNew things\n" };
const defaults = { ...updateTimings };

// A bridge whose updater offers `found`, downloads in two pieces and
// records installs and restarts; `installFails` makes the install refuse.
function bridgeWith({
  found = offered,
  installFails = false,
  more = {},
}: { found?: unknown; installFails?: boolean; more?: Parameters<typeof installBridge>[0] } = {}) {
  const order: string[] = [];
  const bridge = installBridge({
    ...more,
    "plugin:updater|check": () => {
      order.push("check");
      return found;
    },
    "plugin:updater|download": (args) => {
      order.push("download");
      const channel = args.onEvent as string;
      bridge.emit(channel, { event: "Started", data: { contentLength: 200 } });
      bridge.emit(channel, { event: "Progress", data: { chunkLength: 120 } });
      bridge.emit(channel, { event: "Progress", data: { chunkLength: 80 } });
      bridge.emit(channel, { event: "Finished" });
      return null;
    },
    "plugin:updater|install": () => {
      order.push(`install (queue ${useJobStore.getState().pendingJobs.length})`);
      if (installFails) throw "Failed to install the update: cannot replace the executable";
      return null;
    },
    "plugin:process|restart": () => {
      order.push("restart");
      return null;
    },
  });
  return { bridge, order };
}

function renderUpdater() {
  return render(
    <>
      <CheckAndDownloadUpdate />
      <NotificationArea />
    </>,
  );
}

async function offerAndUpdateNow() {
  act(() => checkUpdateRef.current?.check(true));
  fireEvent.click(await screen.findByTestId("update-now"));
}

describe("self-update", () => {
  // Queued jobs run as in the page.
  beforeAll(() => startJobConsumer(testQueryClient()));
  beforeEach(() => {
    useAppStore.setState({ ...initialAppState, hasUpdate: undefined });
    useJobStore.setState(initialJobState());
    useNotifications.setState({ notices: [] });
    Object.assign(updateTimings, { firstCheckMs: 3_600_000, intervalMs: 3_600_000, installPauseMs: 30 });
  });
  afterEach(() => {
    cleanup();
    Object.assign(updateTimings, defaults);
    vi.useRealTimers();
  });

  it("with an empty queue pauses the job sources, then installs and restarts", async () => {
    const { order } = bridgeWith();
    // What had happened when the install was marked pending, taken at that
    // moment: the install follows after a short pause, which a poll of the
    // store may miss on a busy machine.
    let orderWhenMarked: string[] | null = null;
    const unsubscribe = useAppStore.subscribe((state) => {
      if (state.hasPendingUpdateInstall?.version === "0.2.3" && !orderWhenMarked) orderWhenMarked = [...order];
    });
    renderUpdater();
    await offerAndUpdateNow();
    await waitFor(() => expect(orderWhenMarked).not.toBeNull());
    unsubscribe();
    expect(orderWhenMarked).toEqual(["check", "download"]);
    await waitFor(() => expect(order).toEqual(["check", "download", "install (queue 0)", "restart"]));
    expect(screen.queryByTestId("pending-update-banner")).toBeNull();
  });

  it("a job that arrives during the pause holds the install until the queue empties", async () => {
    const { order } = bridgeWith();
    renderUpdater();
    await offerAndUpdateNow();
    await waitFor(() => expect(useAppStore.getState().hasPendingUpdateInstall).not.toBeNull());
    act(() => useJobStore.setState({ pendingJobs: [sampleJob("late")] }));
    await screen.findByTestId("pending-update-banner");
    await waitFor(() => expect(screen.queryByTestId("update-title")).toBeNull());
    expect(order).toEqual(["check", "download"]);
    act(() => useJobStore.getState().clearAllJobs());
    await waitFor(() => expect(order).toEqual(["check", "download", "install (queue 0)", "restart"]));
  });

  it("after a sign-out with a job running, installs only once that job has ended", async () => {
    const timings = { ...jobTimings };
    Object.assign(jobTimings, { successDelayMs: 0, pauseAfterJobMs: 0 });
    setJobModelSource(() => []);
    let endRun: (reason: string) => void = () => {};
    const { order } = bridgeWith({
      more: {
        docker_run_container: () => {
          order.push("run");
          return new Promise((_, reject) => (endRun = reject));
        },
        docker_remove_container: () => {
          order.push("remove");
          return null;
        },
      },
    });
    try {
      useAppStore.setState({ accessToken: "token-a" });
      act(() => useJobStore.getState().addPendingJob(sampleJob("running")));
      act(() => useJobStore.getState().addPendingJob(sampleJob("waiting")));
      await waitFor(() => expect(order).toEqual(["run"]));
      renderUpdater();
      await offerAndUpdateNow();
      await screen.findByTestId("pending-update-banner");
      const signedOut = await signOut({
        confirm: async () => "confirm",
        logout: async () => null,
        deleteStoredToken: async () => null,
        clearJobs: dropWaitingJobs,
        clearStore: () => useAppStore.getState().clearStore(),
      });
      expect(signedOut).toBe(true);
      await new Promise((resolve) => setTimeout(resolve, 100));
      expect(order).toEqual(["run", "check", "download"]);
      act(() => endRun("stopped"));
      await waitFor(() => expect(order).toEqual(["run", "check", "download", "remove", "install (queue 0)", "restart"]));
      await waitFor(() => expect(jobConsumerBusy()).toBe(false));
    } finally {
      Object.assign(jobTimings, timings);
    }
  });

  it("a failed install of the pending update clears the marks and says so", async () => {
    const { order } = bridgeWith({ installFails: true });
    useJobStore.setState({ pendingJobs: [sampleJob("running")] });
    renderUpdater();
    await offerAndUpdateNow();
    await screen.findByTestId("pending-update-banner");
    act(() => useJobStore.getState().clearAllJobs());
    await screen.findByText("The update could not be installed: Failed to install the update: cannot replace the executable");
    expect(useAppStore.getState().hasPendingUpdateInstall).toBeNull();
    expect(screen.queryByTestId("pending-update-banner")).toBeNull();
    expect(order).toEqual(["check", "download", "install (queue 0)"]);
    // The next queued job no longer starts an install.
    act(() => useJobStore.setState({ pendingJobs: [sampleJob("next")] }));
    act(() => useJobStore.getState().clearAllJobs());
    expect(order).toHaveLength(3);
  });

  it("shows the download's progress and the notes without their outer line breaks", async () => {
    const { order } = bridgeWith();
    renderUpdater();
    act(() => checkUpdateRef.current?.check(true));
    expect(await screen.findByTestId("update-notes")).toHaveTextContent(/^New things$/);
    expect(screen.getByTestId("update-title")).toHaveTextContent("New version available 0.2.3");
    fireEvent.click(screen.getByTestId("update-now"));
    await waitFor(() => expect(screen.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "100"));
    expect(screen.getByTestId("update-title")).toHaveTextContent("Update in progress...");
    await waitFor(() => expect(order).toContain("restart"));
  });

  it('"Later" keeps periodic checks quiet for that version; a forced check offers it again', async () => {
    const { order } = bridgeWith();
    renderUpdater();
    act(() => checkUpdateRef.current?.check(false));
    fireEvent.click(await screen.findByTestId("update-later"));
    await waitFor(() => expect(screen.queryByTestId("update-title")).toBeNull());
    await act(async () => checkUpdateRef.current?.check(false));
    await waitFor(() => expect(order).toEqual(["check", "check"]));
    expect(screen.queryByTestId("update-title")).toBeNull();
    act(() => checkUpdateRef.current?.check(true));
    expect(await screen.findByTestId("update-now")).toBeInTheDocument();
  });

  it('"Later" or a closing of the offer answers a forced check asked before it', async () => {
    let answer: () => void = () => {};
    const bridge = installBridge({
      "plugin:updater|check": () => new Promise((resolve) => (answer = () => resolve(offered))),
    });
    const checks = () => bridge.calls.filter((c) => c.cmd === "plugin:updater|check").length;
    const check = async (force: boolean, count: number) => {
      act(() => checkUpdateRef.current?.check(force));
      await waitFor(() => expect(checks()).toBe(count));
    };
    renderUpdater();
    const closings = [
      () => fireEvent.click(screen.getByTestId("update-later")),
      () => fireEvent.keyDown(window, { key: "Escape" }),
    ];
    for (const [round, close] of closings.entries()) {
      await check(true, 2 * round + 1);
      await act(async () => answer());
      await screen.findByTestId("update-later");
      // Asked while the offer is open, answered once the user has closed it.
      await check(true, 2 * round + 2);
      close();
      await waitFor(() => expect(screen.queryByTestId("update-title")).toBeNull());
      await act(async () => answer());
      expect(screen.queryByTestId("update-title")).toBeNull();
    }
    await check(true, 5);
    await act(async () => answer());
    expect(await screen.findByTestId("update-later")).toBeInTheDocument();
  });

  it("every offer but the one held is closed, over forced and periodic checks alike", async () => {
    let next = 100;
    const open = new Set<number>();
    const bridge = installBridge({
      "plugin:updater|check": () => {
        open.add(++next);
        return { ...offered, rid: next };
      },
      "plugin:resources|close": (args) => {
        if (!open.delete(args.rid as number)) throw `resource id ${String(args.rid)} is invalid`;
        return null;
      },
    });
    renderUpdater();
    for (let round = 0; round < 20; round++) {
      act(() => checkUpdateRef.current?.check(round % 2 === 0));
      if (round % 2 === 0) {
        fireEvent.click(await screen.findByTestId("update-later"));
        await waitFor(() => expect(screen.queryByTestId("update-title")).toBeNull());
      }
      await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "plugin:updater|check")).toHaveLength(round + 1));
    }
    await waitFor(() => expect([...open]).toEqual([101]));
  });

  it.each<[boolean, ...[number, number][]]>([
    [false, [1_499, 0], [1, 1], [180_000, 2]],
    [true, [1_499, 0], [1, 0], [180_000, 0]],
  ])("checks 1.5 s after mount and every 3 minutes (Store installation: %s)", async (msix, ...steps) => {
    vi.useFakeTimers();
    Object.assign(updateTimings, defaults);
    const { order } = bridgeWith({ found: null });
    useAppStore.setState({ isMSIX: msix });
    renderUpdater();
    for (const [advance, checks] of steps) {
      await act(async () => vi.advanceTimersByTimeAsync(advance));
      expect(order.filter((o) => o === "check")).toHaveLength(checks);
    }
    expect(useAppStore.getState().hasUpdate).toBe(msix ? undefined : false);
  });
});
