import { beforeEach, describe, expect, it } from "vitest";

import { type CurrentJob, initialJobState, useJobStore } from "../state/jobStore";
import { handleDockerLogs } from "./dockerLogs";
import { ContainerLineError } from "./jobReport";

const view: CurrentJob = {
  id: "a",
  percentage: 10,
  status: "Starting docker container",
  containerPercentage: 0,
  showSuccessAnimation: false,
  error: null,
  reward: 1,
  startTime: "2026-01-01T00:00:00.000Z",
};

beforeEach(() => {
  useJobStore.getState().flushLogs();
  useJobStore.setState(initialJobState());
  useJobStore.getState().initJob(view);
});

const state = () => useJobStore.getState();
const lines = () => (state().flushLogs(), state().logs).map((l) => [l.message, l.level]);

describe("handleDockerLogs", () => {
  it.each<[string, unknown, [string, string][]]>([
    ["a plain line", "Starting container monitoring task", [["[Docker] Starting container monitoring task", "info"]]],
    [
      "a start-up line keeps its prefix twice",
      "[Docker] Docker is running: true",
      [["[Docker] [Docker] Docker is running: true", "info"]],
    ],
    ["a JSON null", null, [["[Docker] null", "info"]]],
    ["the text null", "null", [["[Docker] null", "info"]]],
    [
      "a status line",
      { status: "initializing", message: "Creating container mervane-a" },
      [["Creating container mervane-a", "info"]],
    ],
    ["a status line as text", '{"status":"running","message":"step 1"}', [["step 1", "info"]]],
    ["an error line", { status: "error", message: "CUDA out of memory" }, [["CUDA out of memory", "error"]]],
    ["no status", { message: "x", progress: 30 }, []],
    ["a number", 5, []],
    ["a list", [1, 2], []],
    ["a boolean", true, []],
  ])("%s", (_, message, expected) => {
    handleDockerLogs(message);
    expect(lines()).toEqual(expected);
  });

  it.each<[unknown, number]>([
    [{ status: "running", progress: 50 }, 20],
    [{ status: "running", progress: 0 }, 0],
    [{ progress: 50 }, 0],
    [{ status: "running", progress: "50" }, 0],
  ])("%j sets the container share to %s", (line, share) => {
    handleDockerLogs(line);
    expect(state().currentJob?.containerPercentage).toBe(share);
  });

  it("an error line sets the view's error; a later status line clears it", () => {
    handleDockerLogs({ status: "error", message: "it broke", error: "OOM" });
    const error = state().currentJob?.error;
    expect(error).toBeInstanceOf(ContainerLineError);
    expect(error?.message).toBe("OOM");
    expect(state().currentJob?.status).toBe("it broke");
    handleDockerLogs({ status: "error", message: "plain" });
    expect(state().currentJob?.error?.message).toBe("plain");
    handleDockerLogs({ status: "running", message: "recovered" });
    expect(state().currentJob).toMatchObject({ status: "recovered", error: null });
  });

  it("adds the log lines also without a running job", () => {
    useJobStore.getState().clearAllJobs();
    handleDockerLogs({ status: "running", message: "late", progress: 10 });
    handleDockerLogs("plain");
    expect(state().currentJob).toBeNull();
    expect(lines()).toEqual([
      ["[Docker] plain", "info"],
      ["late", "info"],
    ]);
  });
});

describe("plain and JSON texts", () => {
  it.each<[string, [string, string][]]>([
    ["flood", [["[Docker] flood", "info"]]],
    ["nothing", [["[Docker] nothing", "info"]]],
    ["12 apples", [["[Docker] 12 apples", "info"]]],
    ["{broken", [["[Docker] {broken", "info"]]],
    ["-1.5e3", []],
    [" true ", []],
    ['"quoted"', []],
  ])("%j", (text, expected) => {
    handleDockerLogs(text);
    expect(lines()).toEqual(expected);
  });
});
