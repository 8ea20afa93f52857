// Runs the job queue on this machine, one job at a time: the container, its
// result, the upload, the completion with the network and the reward.
import type { Scope as JobScope } from "@sentry/react";
import type { QueryClient } from "@tanstack/react-query";

import { uploadFileToCdn } from "../api/uploadFile";
import { type CompletionBody, completeOrderJob } from "../api/completeJob";
import { getErrorMessage } from "../api/errors";
import { networkKeys } from "../api/networkKeys";
import { listModelQueryOptions } from "../models/listModel";
import { nativeCommands } from "../native/commands";
import { clearJobScope, jobBreadcrumb, jobReportText, sendJobFailureReport } from "../reports/jobFailureReport";
import { forkScope } from "../reports/reportClient";
import { useAppStore } from "../state/appStore";
import { type JobOrder, useJobStore } from "../state/jobStore";
import { stepFailure } from "./jobConsumerError";
import { disableGpuFor, jobModels } from "./jobModels";
import {
  type ContainerResult,
  completionLine,
  creditedReward,
  fileCompletion,
  generateFileName,
  inlineCompletion,
  parseContainerResult,
  resultKind,
} from "./jobResult";
import { markJobStep } from "./jobMarks";
import { jobTimings, limitWords, sleep, withinTime } from "./jobTimings";

const log = (message: string, level: "info" | "success" | "warning" | "error") =>
  useJobStore.getState().addLog({ message, level });

const updateStatus = (status: string, percentage: number) => useJobStore.getState().updateCurrentJob({ status, percentage });

// The queue's run for the page's life, made by startJobConsumer.
interface JobLoop {
  // The cache whose model list a job's missing image marks stale, and whose
  // balance a failed completion.
  queryClient: QueryClient;
  isBusy: boolean;
  // The job whose flow runs now, if any.
  runningJobId: string | null;
  // A removal of all job containers asked for while a job ran, done before
  // the next container starts.
  cleanupWanted: boolean;
  cleanup: Promise<void>;
}

let loop: JobLoop | null = null;

// Starts the consumer, once: queuing a job wakes it from then on, and a
// change of member drops the waiting jobs. A later call only hands it the
// query cache of the frame that shows now.
export function startJobConsumer(queryClient: QueryClient): void {
  if (loop) {
    loop.queryClient = queryClient;
    return;
  }
  const started: JobLoop = { queryClient, isBusy: false, runningJobId: null, cleanupWanted: false, cleanup: Promise.resolve() };
  loop = started;
  useJobStore.getState().setJobQueuedListener(() => void checkAndDoJob(started));
  // A job queued for one member never runs for the next: on sign-out, on a
  // 401 and on a change of member the waiting jobs go. The running job
  // finishes, but its result is sent only under the token it started with.
  useAppStore.subscribe((state, previous) => {
    if (previous.accessToken === null || state.accessToken === previous.accessToken) return;
    dropWaitingJobs();
  });
}

// Whether the consumer is running the queue now.
export const jobConsumerBusy = (): boolean => loop?.isBusy ?? false;

async function checkAndDoJob(run: JobLoop): Promise<void> {
  if (run.isBusy) return;
  run.isBusy = true;
  try {
    for (;;) {
      const state = useJobStore.getState();
      if (state.pendingJobs.length === 0) return;
      if (!state.isAutoRunningEnabled) {
        state.clearAllJobs();
        return;
      }
      const job = state.pendingJobs[0];
      // From here a removal of job containers waits for this job's end.
      run.runningJobId = job.id;
      await cleanupBeforeJob(run);
      try {
        await new JobConsumer(job, run.queryClient).consume();
      } catch (e) {
        console.error("Job failed", job.id, e);
      }
      run.runningJobId = null;
      console.log("Removing job", job);
      useJobStore.getState().removePendingJob(job);
    }
  } finally {
    run.runningJobId = null;
    run.isBusy = false;
    void cleanupBeforeJob(run);
  }
}

// Removes every job container, but never the running job's: while a job
// runs the removal waits until it has finished. Before the consumer has
// started no job runs, so the removal runs at once.
export function removeAllJobContainers(): void {
  if (!loop) {
    void removeJobContainers();
    return;
  }
  loop.cleanupWanted = true;
  if (loop.runningJobId === null) void cleanupBeforeJob(loop);
}

const removeJobContainers = () =>
  nativeCommands.docker.removeAllMervaneContainers().then(
    () => undefined,
    (e) => console.error("Error removing job containers", e),
  );

function cleanupBeforeJob(run: JobLoop): Promise<void> {
  if (run.cleanupWanted) {
    run.cleanupWanted = false;
    run.cleanup = run.cleanup.then(removeJobContainers);
  }
  return run.cleanup;
}

// One job's run.
class JobConsumer {
  containerName: string | null = null;
  containerInitialized = false;
  containerRemoved = false;
  // The member the job runs for: its result is sent under this token only.
  private readonly memberToken = useAppStore.getState().accessToken;

  constructor(
    readonly job: JobOrder,
    private readonly queryClient: QueryClient,
  ) {}

  async consume(): Promise<ContainerResult | undefined> {
    const scope = forkScope();
    let result: ContainerResult | undefined;
    let failure: unknown;
    let failed = false;
    try {
      result = await this.flow(scope);
    } catch (e) {
      failed = true;
      failure = e;
      this.showFailure(scope, e);
    }
    await this.removeContainerIfExists();
    await sleep(jobTimings.pauseAfterJobMs);
    if (failed) throw failure;
    return result;
  }

  private async flow(scope: JobScope): Promise<ContainerResult> {
    const { job } = this;
    this.takeJob();
    jobBreadcrumb(scope, `Started job ${job.id}`);
    jobBreadcrumb(scope, `Running container for job ${job.id}`);
    const result = await this.runContainer();
    const kind = resultKind(result);
    let body: CompletionBody;
    if (kind.kind === "file") {
      jobBreadcrumb(scope, `Downloading output for job ${job.id}`);
      const bytes = await this.downloadOutput(kind.path);
      const { fileName, contentType } = generateFileName(job.id, kind.path);
      jobBreadcrumb(scope, `Uploading file to CDN for job ${job.id}`);
      const { url } = await this.uploadFileToCdn(bytes, fileName, contentType);
      body = fileCompletion(job, url);
    } else {
      body = inlineCompletion(job, kind.output);
    }
    jobBreadcrumb(scope, `Completing job ${job.id}`);
    const reward = await this.completeJob(body);
    await sleep(jobTimings.successDelayMs);
    useJobStore.getState().updateCurrentJob({ showSuccessAnimation: true, reward });
    log(completionLine(job.id, reward), "success");
    clearJobScope(scope);
    return result;
  }

  private takeJob(): void {
    const { job } = this;
    log(`\nPerforming job ${job.id}`, "info");
    useJobStore.getState().initJob({
      id: job.id,
      percentage: 10,
      status: "Starting docker container",
      containerPercentage: 0,
      showSuccessAnimation: false,
      error: null,
      reward: job.reward,
      startTime: new Date().toISOString(),
    });
  }

  private async runContainer(): Promise<ContainerResult> {
    const { job } = this;
    this.containerName = `mervane-${job.id}`;
    this.containerInitialized = true;
    try {
      const disableGpu = disableGpuFor(jobModels(), job.dockerConfig.image);
      markJobStep(job.id, "run");
      const answer = await nativeCommands.docker.runContainer({
        image: job.dockerConfig.image,
        name: this.containerName,
        env: job.dockerConfig.env ?? [],
        disableGpu,
      });
      markJobStep(job.id, "result");
      return parseContainerResult(answer);
    } catch (e) {
      console.error("Error running container", e);
      throw stepFailure("RUN_CONTAINER_FAILED", e);
    }
  }

  private async downloadOutput(path: string): Promise<Uint8Array> {
    updateStatus("Extracting result", 30);
    try {
      const limit = jobTimings.downloadLimitMs;
      return await withinTime(
        nativeCommands.docker.downloadFromContainer({ container: this.containerName ?? "", path }),
        limit,
        `No answer from the result download within ${limitWords(limit)}`,
      );
    } catch (e) {
      console.error("Error downloading output", e);
      throw stepFailure("DOWNLOAD_OUTPUT_FAILED", e);
    } finally {
      updateStatus("Extracting result", 40);
    }
  }

  private async uploadFileToCdn(bytes: Uint8Array, fileName: string, contentType: string): Promise<{ url: string }> {
    updateStatus("Uploading result", 40);
    try {
      return await uploadFileToCdn({ bytes, fileName, contentType }, this.memberToken);
    } catch (e) {
      console.error("Error uploading file to cdn", e);
      throw stepFailure("UPLOAD_FILE_TO_CDN_FAILED", e);
    } finally {
      updateStatus("Uploading result", 50);
    }
  }

  // Answers the reward credited, or null when the answer held no amount.
  private async completeJob(body: CompletionBody): Promise<number | null> {
    updateStatus("Completing job", 50);
    try {
      markJobStep(this.job.id, "complete");
      const answer = await completeOrderJob(body, this.memberToken);
      markJobStep(this.job.id, "completed");
      if (answer === null || answer === undefined) throw "The network answered the completion with nothing";
      const reward = creditedReward(answer.reward);
      if (reward === null) {
        log(`Invalid reward number from response: ${JSON.stringify(answer)}`, "warning");
      } else {
        useAppStore.getState().increaseMemberBalance(reward);
      }
      return reward;
    } catch (e) {
      console.error("Error completing job", e);
      this.refreshBalance();
      throw stepFailure("COMPLETE_JOB_FAILED", e);
    } finally {
      updateStatus("Completing job", 60);
    }
  }

  // The network may have credited a completion whose answer was lost (a 500
  // after the work, a dropped or timed-out answer): the balance is asked of
  // the network again, whose figure is the truth. The balance query refetches
  // at once while it is shown.
  private refreshBalance(): void {
    void this.queryClient.invalidateQueries({ queryKey: networkKeys.memberBalance });
  }

  private showFailure(scope: JobScope, failure: unknown): void {
    const store = useJobStore.getState();
    const earlierError = store.currentJob?.error ?? null;
    store.updateCurrentJob({ error: failure instanceof Error ? failure : new Error(getErrorMessage(failure)) });
    log(getErrorMessage(failure), "error");
    try {
      const text = jobReportText(failure, earlierError);
      if (text.includes(`No such image: ${this.job.dockerConfig.image}`)) {
        void this.queryClient.invalidateQueries({ queryKey: listModelQueryOptions.queryKey });
      }
      sendJobFailureReport(scope, this.job, text);
    } catch (e) {
      console.error("Error sending the job failure report", e);
    }
  }

  private async removeContainerIfExists(): Promise<void> {
    if (!this.containerInitialized || this.containerRemoved || !this.containerName) return;
    try {
      markJobStep(this.job.id, "remove");
      await nativeCommands.docker.removeContainer({ container: this.containerName });
      markJobStep(this.job.id, "removed");
      this.containerRemoved = true;
    } catch (e) {
      console.error("Error removing container", e);
      throw stepFailure("REMOVE_CONTAINER_FAILED", e);
    }
  }
}

// Drops the jobs that wait. The running job stays queued until it has
// ended, so that what waits for an empty queue (the install of an update,
// which restarts the application) waits for its container too; with no job
// running, the last job's view goes as well.
export function dropWaitingJobs(): void {
  const { pendingJobs, clearWaitingJobs, clearAllJobs } = useJobStore.getState();
  const running = loop?.runningJobId ?? null;
  const dropped = pendingJobs.filter((job) => job.id !== running);
  if (running === null) clearAllJobs();
  else clearWaitingJobs(running);
  if (dropped.length > 0) log(`Signed out: ${dropped.length} waiting job(s) dropped`, "warning");
}
