import { beforeEach, describe, expect, it } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import { initialJobState, useJobStore } from "../state/jobStore";
import { sampleJob } from "../test/jobOrders";
import { type LayoutConditions, takePolledJob } from "./useStartJobPoll";

beforeEach(() => {
  localStorage.clear();
  useJobStore.getState().flushLogs();
  useJobStore.setState(initialJobState());
  useAppStore.setState({ ...initialAppState, accessToken: "token-a" });
  useJobStore.getState().setJobQueuedListener(() => {});
});

const lines = () => (useJobStore.getState().flushLogs(), useJobStore.getState().logs).map((l) => `${l.level}: ${l.message}`);
const holds: LayoutConditions = { canReceiveJobs: true, isDefaultModelReady: true };

describe("a job that the start-job request answered", () => {
  it.each<[string, Partial<LayoutConditions>, string | null, string[]]>([
    ["is queued while the poll could ask now for the same member", {}, "token-a", ["late"]],
    ["is dropped when jobs are no longer received", { canReceiveJobs: false }, "token-a", []],
    ["is dropped when the default model is no longer ready", { isDefaultModelReady: false }, "token-a", []],
    ["is dropped when the member changed", {}, "token-b", []],
  ])("%s, without a log line", (_, change, askedFor, queued) => {
    takePolledJob(sampleJob("late"), { ...holds, ...change }, askedFor);
    expect(useJobStore.getState().pendingJobs.map((j) => j.id)).toEqual(queued);
    expect(lines()).toEqual([]);
  });

  it.each([
    ["another job", "socket"],
    ["the same job", "late"],
  ])("is dropped when the socket brought %s meanwhile", (_, socketId) => {
    useJobStore.getState().addPendingJob(sampleJob(socketId));
    takePolledJob(sampleJob("late", { title: "polled" }), holds, "token-a");
    expect(useJobStore.getState().pendingJobs.map((j) => [j.id, j.title])).toEqual([[socketId, "Echo"]]);
    expect(lines()).toEqual([]);
  });
});
