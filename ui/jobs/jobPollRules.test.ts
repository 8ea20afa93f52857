import { describe, expect, it } from "vitest";

import { type PollConditions, mayAskForJob, mayTakePolledJob } from "./jobPollRules";

const holds: PollConditions = { canReceiveJobs: true, isDefaultModelReady: true, queuedJobs: 0 };

describe("the start-job poll", () => {
  it.each<[string, Partial<PollConditions>, string | null, boolean]>([
    ["asks and takes while every condition holds", {}, "token-a", true],
    ["neither asks nor takes while jobs are not received", { canReceiveJobs: false }, "token-a", false],
    ["neither asks nor takes once the default model is not ready", { isDefaultModelReady: false }, "token-a", false],
    ["neither asks nor takes while a job is queued", { queuedJobs: 1 }, "token-a", false],
    ["asks but does not take a job asked for another member", {}, "token-b", false],
  ])("%s", (_, change, askedFor, taken) => {
    const now = { ...holds, ...change };
    expect(mayAskForJob(now)).toBe(Object.keys(change).length === 0);
    expect(mayTakePolledJob(now, askedFor, "token-a")).toBe(taken);
  });
});
