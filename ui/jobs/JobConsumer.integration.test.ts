// The job loop's completion against localnet, the container standing in
// through the test's bridge: a job the network credits while its answer is
// lost fails on the page, and the balance shown is then the network's; a
// reward answered as something other than a number leaves it as it is.
import { QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { stallLimits } from "../api/client";
import { memberBalanceQueryOptions } from "../api/memberBalance";
import { useAppStore } from "../state/appStore";
import { initialJobState, jobOrderSchema, useJobStore } from "../state/jobStore";
import { type FaultSpec, localnetForFile } from "../test/localnet";
import { signInPage } from "../test/signedInPage";
import { testQueryClient } from "../test/testQueryClient";
import { until } from "../test/until";
import { jobConsumerBusy, startJobConsumer } from "./JobConsumer";
import { setJobModelSource } from "./jobModels";
import { jobTimings } from "./jobTimings";

const net = localnetForFile();
let stopShowingBalance = () => {};
const saved = { timings: { ...jobTimings }, limits: { ...stallLimits } };

const shownBalance = () => useAppStore.getState().memberBalance;
const logLines = () =>
  (useJobStore.getState().flushLogs(), useJobStore.getState().logs).map((l) => `${l.level}: ${l.message}`).reverse();

beforeEach(async () => {
  Object.assign(jobTimings, { successDelayMs: 0, pauseAfterJobMs: 0 });
  stallLimits.request = 2000;
  setJobModelSource(() => []);
  useJobStore.setState(initialJobState());
  await signInPage(net(), {
    docker_run_container: ({ name }) => JSON.stringify({ status: "success", output: `Generated text for ${String(name)}` }),
  });
  // The balance is shown, as on the signed-in pages, from the loop's cache.
  const cache = testQueryClient();
  startJobConsumer(cache);
  stopShowingBalance = new QueryObserver(cache, memberBalanceQueryOptions()).subscribe(() => {});
  const start = await net().balance();
  await until("the balance shown", () => shownBalance() === start);
});

afterEach(() => {
  stopShowingBalance();
  Object.assign(jobTimings, saved.timings);
  Object.assign(stallLimits, saved.limits);
});

describe("a completion credited by the network whose answer is lost", () => {
  it.each<[string, FaultSpec]>([
    ["answered 500", { status: 500 }],
    ["dropped", { drop: true }],
    ["never answered within the request's stall limit", { hang: true }],
  ])("%s: the job fails and the balance shown is the network's", async (_, fault) => {
    const order = jobOrderSchema.parse(await net().queueJob({ kind: "inline", reward: 1.25 }));
    await net().setFault("/api/v3/ai/complete-job", { ...fault, afterProcessing: true, times: 1 });
    const before = shownBalance();
    useJobStore.getState().addPendingJob(order);
    await until("the job's end", () => !jobConsumerBusy() && useJobStore.getState().pendingJobs.length === 0);

    expect(logLines().filter((l) => l.includes("COMPLETE_JOB_FAILED"))).toHaveLength(1);
    const completions = (await net().completions()).filter((c) => c.jobId === order.id);
    expect(completions.map((c) => c.credited)).toEqual([1.25]);
    const held = await net().balance();
    expect(held).toBe(Math.round((before + 1.25) * 100) / 100);
    await until("the network's balance shown", () => shownBalance() === held);
  });
});

describe("a completion whose reward is not a number", () => {
  it.each<[string, unknown]>([
    ["text", "1.25"],
    ["null", null],
  ])("as %s: the warning line, the balance left as it is, the job completed", async (_, reward) => {
    const order = jobOrderSchema.parse(await net().queueJob({ kind: "inline", reward: 1.25 }));
    await net().setFault("/api/v3/ai/complete-job", { dataFields: { reward }, times: 1 });
    const before = shownBalance();
    useJobStore.getState().addPendingJob(order);
    await until("the job's end", () => !jobConsumerBusy() && useJobStore.getState().pendingJobs.length === 0);

    const answer = JSON.stringify({ id: order.id, reward, status: "COMPLETED" });
    expect(logLines().slice(-2)).toEqual([
      `warning: Invalid reward number from response: ${answer}`,
      `success: Job ${order.id} completed; the network answered no reward amount`,
    ]);
    expect(shownBalance()).toBe(before);
    expect(useJobStore.getState().currentJob).toMatchObject({ showSuccessAnimation: true, reward: null, error: null });
  });
});
