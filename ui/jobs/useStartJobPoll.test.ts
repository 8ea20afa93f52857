import { beforeEach, describe, expect, it } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import { initialJobState, useJobStore } from "../state/jobStore";
import { sampleJob } from "../test/jobOrders";
import { takeLateJob } from "./useStartJobPoll";

beforeEach(() => {
  localStorage.clear();
  useJobStore.getState().flushLogs();
  useJobStore.setState(initialJobState());
  useAppStore.setState({ ...initialAppState, accessToken: "token-a" });
  useJobStore.getState().setJobQueuedListener(() => {});
});

const lines = () => (useJobStore.getState().flushLogs(), useJobStore.getState().logs).map((l) => `${l.level}: ${l.message}`);

describe("a job that the start-job request answered after its timer restarted", () => {
  it.each<[string, boolean, string | null, string[], string[]]>([
    ["is queued while jobs are received for the same member", true, "token-a", ["late"], []],
    [
      "is logged when jobs are no longer received",
      false,
      "token-a",
      [],
      ["warning: Job late from the start-job request was not taken: jobs are no longer received"],
    ],
    [
      "is logged when the member changed",
      true,
      "token-b",
      [],
      ["warning: Job late from the start-job request was not taken: jobs are no longer received"],
    ],
  ])("%s", (_, receiving, askedFor, queued, logged) => {
    takeLateJob(sampleJob("late"), receiving, askedFor);
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(queued);
    expect(lines()).toEqual(logged);
  });

  it("is logged, not queued twice, when the socket brought it already", () => {
    useJobStore.getState().addPendingJob(sampleJob("late"));
    takeLateJob(sampleJob("late"), true, "token-a");
    expect(useJobStore.getState().pendingJobs).toHaveLength(1);
    expect(lines()).toEqual(["warning: Job late from the start-job request was not queued: Job late is already in the queue"]);
  });
});
