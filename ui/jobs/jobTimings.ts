// The job loop's periods (ms). Tests may shorten them.
export const jobTimings = {
  // From the completion to the success view.
  successDelayMs: 1000,
  // After a job's container is removed, before the next job.
  pauseAfterJobMs: 3000,
  dockerPingMs: 3000,
  startJobPollMs: 5000,
  // The longest wait for the result download's answer. The native side gives
  // up on its own once the engine sends nothing for two minutes; this bounds
  // the wait should its answer never come.
  downloadLimitMs: 600_000,
};

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// The promise's outcome, or a rejection with `text` once `ms` have passed
// first; the timer goes either way.
export function withinTime<T>(promise: Promise<T>, ms: number, text: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(text), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// "10 minutes", "1 minute", "90 seconds", "1500 ms": a limit as the job's
// texts name it.
export function limitWords(ms: number): string {
  const unit = (n: number, one: string) => `${n} ${one}${n === 1 ? "" : "s"}`;
  if (ms >= 60_000 && ms % 60_000 === 0) return unit(ms / 60_000, "minute");
  if (ms >= 1000 && ms % 1000 === 0) return unit(ms / 1000, "second");
  return `${ms} ms`;
}
