// Performance marks of a job's steps ("job:<id>:<step>"), read by the job
// loop's benchmark through the automation session.
export type JobStep = "order" | "run" | "result" | "complete";

export function markJobStep(jobId: string, step: JobStep, at?: number): void {
  try {
    performance.mark(`job:${jobId}:${step}`, at === undefined ? undefined : { startTime: at });
  } catch {
    // Marks are a measurement aid only.
  }
}
