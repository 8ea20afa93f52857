// The consumer's flow up to the network: the native side is the test's
// bridge; requests to the network are covered against localnet.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { listModelQueryOptions } from "../models/listModel";
import { initialAppState, useAppStore } from "../state/appStore";
import { initialJobState, useJobStore } from "../state/jobStore";
import { type BridgeCall, installBridge } from "../test/nativeBridge";
import { sampleJob } from "../test/jobOrders";
import { testQueryClient } from "../test/testQueryClient";
import { jobConsumerBusy, removeAllJobContainers, startJobConsumer } from "./JobConsumer";
import { handleDockerLogs } from "./dockerLogs";
import { type JobModel, setJobModelSource } from "./jobModels";
import { receiveOrder } from "./newOrder";
import { jobTimings } from "./jobTimings";

const saved = { ...jobTimings };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const until = async (check: () => boolean) => {
  for (let i = 0; i < 200 && !check(); i++) await new Promise((r) => setTimeout(r, 5));
  expect(check()).toBe(true);
};

const idle = () => until(() => !jobConsumerBusy());
const logLines = () =>
  (useJobStore.getState().flushLogs(), useJobStore.getState().logs).map((l) => `${l.level}: ${l.message}`).reverse();
const commands = (calls: BridgeCall[]) => calls.map((c) => c.cmd).filter((c) => c !== "generate_signature");

const model = (overrides: Partial<JobModel>): JobModel => ({
  id: "m",
  type: "text",
  dockerName: "127.0.0.1:5000/jobs/echo:1",
  hasLocalImage: true,
  isEnabled: true,
  isOutOfDate: false,
  isDiscontinued: false,
  vramTotal: 0,
  ...overrides,
});

const queryClient = testQueryClient();
beforeAll(() => startJobConsumer(queryClient));

beforeEach(() => {
  jobTimings.successDelayMs = 0;
  jobTimings.pauseAfterJobMs = 0;
  jobTimings.downloadLimitMs = 50;
  localStorage.clear();
  useJobStore.getState().flushLogs();
  useJobStore.setState(initialJobState());
  useAppStore.setState({ ...initialAppState, accessToken: "token-a" });
  setJobModelSource(() => []);
  window.config = { ZEVA_AI_BASE_URL: "http://127.0.0.1:9" } as never;
});

afterEach(async () => {
  await idle();
  Object.assign(jobTimings, saved);
});

describe("one job's failures", () => {
  // The downloaded file is read from the one-shot path the command answers.
  beforeEach(() => {
    vi.stubGlobal("fetch", () => Promise.resolve(new Response(new Uint8Array([1]), { headers: { "Content-Length": "1" } })));
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, Record<string, (args: Record<string, unknown>) => unknown>, string[], string]>([
    [
      "a run that fails",
      { docker_run_container: () => Promise.reject("Failed to create container: No such image: img:1") },
      ["docker_run_container", "docker_remove_container"],
      "error: Failed to run container: Failed to create container: No such image: img:1 (Code: RUN_CONTAINER_FAILED)",
    ],
    [
      "a result that is not JSON",
      { docker_run_container: () => "done" },
      ["docker_run_container", "docker_remove_container"],
      "error: Failed to run container: The container's result is not JSON (Code: RUN_CONTAINER_FAILED)",
    ],
    [
      "a result that is a JSON array",
      { docker_run_container: () => '["output","status","success"]' },
      ["docker_run_container", "docker_remove_container"],
      "error: Failed to run container: The container's result is a JSON array, not a JSON object (Code: RUN_CONTAINER_FAILED)",
    ],
    [
      "a result without payload",
      { docker_run_container: () => '{"status":"success"}' },
      ["docker_run_container", "docker_remove_container"],
      "error: No payload to complete (Code: NO_PAYLOAD_TO_COMPLETE)",
    ],
    [
      "an output path ending in a slash, after the download",
      {
        docker_run_container: () => '{"status":"success","output_path":"/app/out/"}',
        docker_download_from_container: () => "/.once/0123",
      },
      ["docker_run_container", "docker_download_from_container", "docker_remove_container"],
      "error: Invalid output path (Code: INVALID_OUTPUT_PATH)",
    ],
    [
      "a download refused by the native size limit",
      {
        docker_run_container: () => '{"status":"success","output_path":"/app/out/big.bin"}',
        docker_download_from_container: () => Promise.reject("The result file is larger than the limit of 256 MiB"),
      },
      ["docker_run_container", "docker_download_from_container", "docker_remove_container"],
      "error: Failed to get result: The result file is larger than the limit of 256 MiB (Code: DOWNLOAD_OUTPUT_FAILED)",
    ],
    [
      "a download whose answer never comes",
      {
        docker_run_container: () => '{"status":"success","output_path":"/app/out/result.bin"}',
        docker_download_from_container: () => new Promise(() => {}),
      },
      ["docker_run_container", "docker_download_from_container", "docker_remove_container"],
      "error: Failed to get result: No answer from the result download within 50 ms (Code: DOWNLOAD_OUTPUT_FAILED)",
    ],
  ])("%s fails the job with its text and removes the container", async (_, handlers, sent, line) => {
    const bridge = installBridge(handlers);
    useJobStore.getState().addPendingJob(sampleJob("a"));
    await idle();
    expect(commands(bridge.calls)).toEqual(sent);
    expect(bridge.calls.find((c) => c.cmd === "docker_remove_container")?.args).toEqual({ container: "mervane-a" });
    expect(logLines()).toEqual(["info: \nPerforming job a", line]);
    const { pendingJobs, currentJob } = useJobStore.getState();
    expect(pendingJobs).toEqual([]);
    expect(currentJob?.error?.message).toBe(line.replace(/^error: /, "").replace(/ \(Code: .*\)$/, ""));
  });

  it.each<[string, boolean, string[], string]>([
    ["the run's failure naming the job's image", true, [], "Failed to create container: No such image: img:1"],
    [
      "the container's error line naming it",
      true,
      [JSON.stringify({ status: "error", message: "pull failed", error: "No such image: img:1" })],
      "No output found, did Docker run successfully?",
    ],
    ["a failure naming an image the job does not run", false, [], "Failed to create container: No such image: other:1"],
    ["another failure", false, [], "Failed to create container: port is taken"],
  ])("%s: the model list marked stale %s", async (_, stale, lines, failure) => {
    queryClient.setQueryData(listModelQueryOptions.queryKey, []);
    installBridge({
      docker_run_container: () => {
        lines.forEach(handleDockerLogs);
        return Promise.reject(failure);
      },
    });
    useJobStore.getState().addPendingJob(sampleJob("a", { dockerConfig: { image: "img:1" } }));
    await idle();
    expect(queryClient.getQueryState(listModelQueryOptions.queryKey)?.isInvalidated).toBe(stale);
  });

  it("runs with the job's image, name and environment, and the GPU as its model needs", async () => {
    const bridge = installBridge({ docker_run_container: () => Promise.reject("stop") });
    const cases: [JobModel[], boolean][] = [
      [[], false],
      [[model({ vramTotal: 0 })], true],
      [[model({ vramTotal: 8192 })], false],
      [[model({ vramTotal: 0, hasLocalImage: false })], false],
    ];
    for (const [models, disableGpu] of cases) {
      setJobModelSource(() => models);
      useJobStore
        .getState()
        .addPendingJob(sampleJob("a", { dockerConfig: { image: "127.0.0.1:5000/jobs/echo:1", env: ["A=1"] } }));
      await idle();
      expect(bridge.calls.filter((c) => c.cmd === "docker_run_container").pop()?.args).toEqual({
        image: "127.0.0.1:5000/jobs/echo:1",
        name: "mervane-a",
        env: ["A=1"],
        disableGpu,
      });
    }
  });

  it("a model record without a GPU need fails the run before the command", async () => {
    const bridge = installBridge();
    setJobModelSource(() => [model({ vramTotal: undefined })]);
    useJobStore.getState().addPendingJob(sampleJob("a"));
    await idle();
    expect(commands(bridge.calls)).toEqual(["docker_remove_container"]);
    expect(logLines()[1]).toBe(
      "error: Failed to run container: The model of 127.0.0.1:5000/jobs/echo:1 states no GPU requirement (Code: RUN_CONTAINER_FAILED)",
    );
  });

  it("a failed removal adds no line of its own and the next job starts", async () => {
    const bridge = installBridge({
      docker_run_container: () => Promise.reject("Failed to create container: No such image: x"),
      docker_remove_container: () => Promise.reject("Failed to remove container mervane-a: No such container"),
    });
    useJobStore.getState().addPendingJob(sampleJob("a"));
    useJobStore.getState().addPendingJob(sampleJob("b"));
    await idle();
    expect(commands(bridge.calls)).toEqual([
      "docker_run_container",
      "docker_remove_container",
      "docker_run_container",
      "docker_remove_container",
    ]);
    expect(logLines().filter((l) => l.startsWith("error"))).toHaveLength(2);
  });
});

describe("the queue run", () => {
  it("runs one job at a time, in order, and keeps the running job queued", async () => {
    const runs: { name: unknown; done: ReturnType<typeof deferred<string>> }[] = [];
    installBridge({
      docker_run_container: (args) => {
        const done = deferred<string>();
        runs.push({ name: args.name, done });
        return done.promise;
      },
    });
    const s = useJobStore.getState();
    s.addPendingJob(sampleJob("a"));
    s.addPendingJob(sampleJob("b"));
    await until(() => runs.length === 1);
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(["a", "b"]);
    expect(() => useJobStore.getState().addPendingJob(sampleJob("a"))).toThrow("Job a is already in the queue");
    runs[0].done.reject("stop");
    await until(() => runs.length === 2);
    expect(runs.map((r) => r.name)).toEqual(["mervane-a", "mervane-b"]);
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(["b"]);
    runs[1].done.reject("stop");
    await idle();
    expect(useJobStore.getState().pendingJobs).toEqual([]);
  });

  it("an order delivered again after its job left the queue runs again", async () => {
    const bridge = installBridge({ docker_run_container: () => Promise.reject("stop") });
    useJobStore.getState().addPendingJob(sampleJob("a"));
    await idle();
    receiveOrder(JSON.stringify(sampleJob("a")));
    await idle();
    const run = ["docker_run_container", "docker_remove_container"];
    expect(commands(bridge.calls)).toEqual([...run, ...run]);
    expect(logLines().filter((l) => l.includes("Performing job a") || l.startsWith("info: [WS]"))).toEqual([
      "info: \nPerforming job a",
      "info: [WS] New job received: a",
      "info: \nPerforming job a",
    ]);
    expect(useJobStore.getState().pendingJobs).toEqual([]);
  });

  it("auto-run switched off during a job lets it end, then drops the waiting jobs and the view", async () => {
    const run = deferred<string>();
    const bridge = installBridge({ docker_run_container: () => run.promise });
    const s = useJobStore.getState();
    s.addPendingJob(sampleJob("a"));
    s.addPendingJob(sampleJob("b"));
    await until(() => bridge.calls.some((c) => c.cmd === "docker_run_container"));
    s.setIsAutoRunningEnabled(false);
    run.reject("stop");
    await idle();
    expect(bridge.calls.filter((c) => c.cmd === "docker_run_container")).toHaveLength(1);
    expect(useJobStore.getState()).toMatchObject({ pendingJobs: [], currentJob: null });
  });

  it("a removal of job containers asked for during a job waits for the job's end", async () => {
    const run = deferred<string>();
    const bridge = installBridge({ docker_run_container: () => run.promise });
    useJobStore.getState().addPendingJob(sampleJob("a"));
    await until(() => bridge.calls.some((c) => c.cmd === "docker_run_container"));
    removeAllJobContainers();
    await new Promise((r) => setTimeout(r, 20));
    expect(commands(bridge.calls)).toEqual(["docker_run_container"]);
    run.reject("stop");
    await idle();
    await until(() => bridge.calls.some((c) => c.cmd === "docker_remove_all_mervane_containers"));
    expect(commands(bridge.calls)).toEqual([
      "docker_run_container",
      "docker_remove_container",
      "docker_remove_all_mervane_containers",
    ]);
  });

  it("a removal of job containers while idle runs at once", async () => {
    const bridge = installBridge();
    removeAllJobContainers();
    await until(() => bridge.calls.some((c) => c.cmd === "docker_remove_all_mervane_containers"));
  });
});

describe("the member the job runs for", () => {
  it.each([
    ["sign-out", null],
    ["another member", "token-b"],
  ])("after %s the waiting jobs go and the running job is not completed", async (_, nextToken) => {
    const run = deferred<string>();
    const bridge = installBridge({ docker_run_container: () => run.promise });
    const s = useJobStore.getState();
    s.addPendingJob(sampleJob("a"));
    s.addPendingJob(sampleJob("b"));
    await until(() => bridge.calls.some((c) => c.cmd === "docker_run_container"));
    useAppStore.setState({ accessToken: nextToken });
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(["a"]);
    run.resolve('{"status":"success","output":"hello"}');
    await idle();
    expect(bridge.calls.some((c) => c.cmd === "generate_signature")).toBe(false);
    expect(logLines()).toEqual([
      "info: \nPerforming job a",
      "warning: Signed out: 1 waiting job(s) dropped",
      "error: Failed to complete job: The member signed out or changed before the request was sent (Code: COMPLETE_JOB_FAILED)",
    ]);
    expect(useAppStore.getState().memberBalance).toBe(0);
  });
});
