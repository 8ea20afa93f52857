import { beforeEach, describe, expect, it, vi } from "vitest";

import { getErrorMessage } from "../api/errors";
import { sampleJob } from "../test/jobOrders";
import {
  type CurrentJob,
  containerShare,
  initialJobState,
  jobOrderSchema,
  readAutoRunSwitch,
  useJobStore,
  withNewLines,
} from "./jobStore";

const view = (id: string): CurrentJob => ({
  id,
  percentage: 10,
  status: "Starting docker container",
  containerPercentage: 0,
  showSuccessAnimation: false,
  error: null,
  reward: 1,
  startTime: new Date().toISOString(),
});

const wake = vi.fn();

beforeEach(() => {
  localStorage.clear();
  useJobStore.getState().flushLogs();
  useJobStore.setState(initialJobState());
  wake.mockReset();
  useJobStore.getState().setJobQueuedListener(wake);
});

describe("addPendingJob", () => {
  it("appends in arrival order and wakes the consumer once per job", () => {
    const { addPendingJob } = useJobStore.getState();
    addPendingJob(sampleJob("a"));
    addPendingJob(sampleJob("b"));
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(["a", "b"]);
    expect(wake).toHaveBeenCalledTimes(2);
  });

  it("refuses an id already queued, the running first entry included", () => {
    const { addPendingJob, initJob } = useJobStore.getState();
    addPendingJob(sampleJob("run"));
    initJob(view("run"));
    addPendingJob(sampleJob("wait"));
    for (const id of ["run", "wait"]) {
      expect(() => useJobStore.getState().addPendingJob(sampleJob(id, { title: "again" }))).toThrow(
        `Job ${id} is already in the queue`,
      );
    }
    expect(useJobStore.getState().pendingJobs.map((j) => [j.id, j.title])).toEqual([
      ["run", "Echo"],
      ["wait", "Echo"],
    ]);
    expect(wake).toHaveBeenCalledTimes(2);
  });

  it.each<[string, () => void]>([
    ["run and removed by the consumer", () => useJobStore.getState().removePendingJob(sampleJob("a"))],
    ["dropped while it waited", () => useJobStore.getState().clearWaitingJobs(null)],
    ["cleared with the queue", () => useJobStore.getState().clearAllJobs()],
  ])("takes the same id again once it has left the queue: %s", (_, leave) => {
    useJobStore.getState().addPendingJob(sampleJob("a"));
    leave();
    useJobStore.getState().addPendingJob(sampleJob("a", { title: "again" }));
    expect(useJobStore.getState().pendingJobs.map((j) => [j.id, j.title])).toEqual([["a", "again"]]);
    expect(wake).toHaveBeenCalledTimes(2);
  });
});

describe("clearWaitingJobs", () => {
  it.each([
    ["keeps only the running job", "a", ["a"]],
    ["drops all when none runs", null, []],
  ])("%s", (_, running, left) => {
    const { addPendingJob, clearWaitingJobs } = useJobStore.getState();
    ["a", "b", "c"].forEach((id) => addPendingJob(sampleJob(id)));
    clearWaitingJobs(running);
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(left);
  });
});

describe("addLog", () => {
  it("keeps the newest 500, newest first, with an ISO UTC time", () => {
    const { addLog } = useJobStore.getState();
    for (let i = 1; i <= 501; i++) addLog({ message: `line ${i}`, level: "info" });
    useJobStore.getState().flushLogs();
    const { logs } = useJobStore.getState();
    expect(logs).toHaveLength(500);
    expect(logs[0].message).toBe("line 501");
    expect(logs[499].message).toBe("line 2");
    expect(logs[0].timestamp).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });
});

describe("setContainerProgress", () => {
  it.each([
    [50, 20],
    [1, 0],
    [2, 1],
    [101.25, 41],
    [100, 40],
    [1.25, 1],
  ])("progress %s gives %s", (progress, share) => {
    expect(containerShare(progress)).toBe(share);
    useJobStore.getState().initJob(view("a"));
    useJobStore.getState().setContainerProgress(progress);
    expect(useJobStore.getState().currentJob?.containerPercentage).toBe(share);
  });

  it("changes nothing without a running job, also after clearAllJobs", () => {
    const s = useJobStore.getState();
    s.setContainerProgress(50);
    s.updateCurrentJob({ status: "x" });
    expect(useJobStore.getState().currentJob).toBeNull();
    s.initJob(view("a"));
    s.clearAllJobs();
    s.setContainerProgress(50);
    s.updateCurrentJob({ status: "x" });
    expect(useJobStore.getState().currentJob).toBeNull();
  });
});

describe("updateCurrentJob", () => {
  it("replaces the given fields, an empty one included, and keeps the rest", () => {
    const s = useJobStore.getState();
    s.initJob({ ...view("a"), error: new Error("boom") });
    s.updateCurrentJob({ status: "Uploading result", percentage: 40, error: null });
    expect(useJobStore.getState().currentJob).toMatchObject({
      id: "a",
      status: "Uploading result",
      percentage: 40,
      error: null,
      containerPercentage: 0,
    });
  });
});

describe("clearAllJobs", () => {
  it("empties the queue and the view and keeps the log", () => {
    const s = useJobStore.getState();
    s.addPendingJob(sampleJob("a"));
    s.initJob(view("a"));
    s.addLog({ message: "kept", level: "warning" });
    s.clearAllJobs();
    s.flushLogs();
    const after = useJobStore.getState();
    expect(after.pendingJobs).toEqual([]);
    expect(after.currentJob).toBeNull();
    expect(after.logs.map((l) => l.message)).toEqual(["kept"]);
  });
});

describe("auto-run switch", () => {
  it.each([
    [null, true],
    ["true", true],
    ["false", false],
    ["True", false],
    ["1", false],
    ["", false],
  ])("stored %j reads as %s", (stored, on) => {
    if (stored !== null) localStorage.setItem("isAutoRunningEnabled", stored);
    expect(readAutoRunSwitch(localStorage)).toBe(on);
    expect(initialJobState().isAutoRunningEnabled).toBe(on);
  });

  it.each([
    [false, "false"],
    [true, "true"],
  ])("setting %s stores %j", (on, text) => {
    useJobStore.getState().setIsAutoRunningEnabled(on);
    expect(localStorage.getItem("isAutoRunningEnabled")).toBe(text);
    expect(useJobStore.getState().isAutoRunningEnabled).toBe(on);
  });
});

describe("jobOrderSchema", () => {
  const { orderId: _omit, ...withoutOrderId } = sampleJob("a");
  it.each<[string, unknown, string]>([
    ["reward as text", { ...sampleJob("a"), reward: "1.5" }, "\nInvalid input: expected number, received string reward"],
    ["no orderId", withoutOrderId, "\nInvalid input: expected string, received undefined orderId"],
    [
      "env null",
      { ...sampleJob("a"), dockerConfig: { image: "x", env: null } },
      "\nInvalid input: expected array, received null dockerConfig.env",
    ],
    [
      "wifi as number",
      { ...sampleJob("a"), specs: { ...sampleJob("a").specs, wifi: 1 } },
      "\nInvalid input: expected boolean, received number specs.wifi",
    ],
  ])("%s fails with the field's path", (_, order, text) => {
    const result = jobOrderSchema.safeParse(order);
    expect(result.success).toBe(false);
    expect(getErrorMessage(result.error)).toBe(text);
  });

  it.each([
    ["env absent", sampleJob("a")],
    ["env a list of texts", sampleJob("a", { dockerConfig: { image: "x", env: ["A=1"] } })],
  ])("%s passes", (_, order) => {
    expect(jobOrderSchema.parse(order)).toEqual(order);
  });
});

describe("log lines in quick succession", () => {
  it("writes a lone line at once and gathers the ones that follow it", async () => {
    const s = useJobStore.getState();
    await new Promise((r) => setTimeout(r, 100));
    s.addLog({ message: "first", level: "info" });
    expect(useJobStore.getState().logs.map((l) => l.message)).toEqual(["first"]);
    s.addLog({ message: "second", level: "info" });
    s.addLog({ message: "third", level: "error" });
    expect(useJobStore.getState().logs.map((l) => l.message)).toEqual(["first"]);
    await new Promise((r) => setTimeout(r, 250));
    expect(useJobStore.getState().logs.map((l) => [l.message, l.level])).toEqual([
      ["third", "error"],
      ["second", "info"],
      ["first", "info"],
    ]);
  });

  it.each([
    [0, 3, 3],
    [498, 3, 500],
    [10, 600, 500],
  ])("%s kept and %s new give %s, newest first", (kept, fresh, total) => {
    const entry = (m: string) => ({ message: m, level: "info" as const, timestamp: "" });
    const logs = Array.from({ length: kept }, (_, i) => entry(`old ${kept - i}`));
    const lines = Array.from({ length: fresh }, (_, i) => entry(`new ${i + 1}`));
    const next = withNewLines(logs, lines);
    expect(next).toHaveLength(total);
    expect(next[0].message).toBe(`new ${fresh}`);
    if (kept > 0 && total < kept + fresh) expect(next[next.length - 1].message).not.toBe("old 1");
  });
});
