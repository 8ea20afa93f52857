// The job loop's periods (ms). Tests may shorten them.
export const jobTimings = {
  // From the completion to the success view.
  successDelayMs: 1000,
  // After a job's container is removed, before the next job.
  pauseAfterJobMs: 3000,
  dockerPingMs: 3000,
  startJobPollMs: 5000,
};

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
