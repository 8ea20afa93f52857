// The job panel's rules: which empty state or row the queue shows, the
// running job's view and progress, the elapsed-time text.

export const QUEUE_SLOTS = 3;

export function placeholderCount(queueLength: number): number {
  return Math.max(0, QUEUE_SLOTS - queueLength);
}

export type QueueView = "install-model" | "auto-run-off" | "row";

// An empty queue explains why, in this order: no model installed, then
// auto-run off; otherwise the row with its placeholders.
export function queueView(queueLength: number, installedModelCount: number, autoRun: boolean): QueueView {
  if (queueLength > 0) return "row";
  if (installedModelCount <= 0) return "install-model";
  if (!autoRun) return "auto-run-off";
  return "row";
}

export interface RunningJobFacts {
  error?: unknown;
  showSuccessAnimation?: boolean;
  percentage?: number;
  containerPercentage?: number;
}

export type RunningView = "error" | "success" | "progress";

export function runningView(job: RunningJobFacts | null | undefined): RunningView {
  if (job?.error) return "error";
  if (job?.showSuccessAnimation) return "success";
  return "progress";
}

const finite = (value: number | undefined) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// The consumer's steps plus the container's own share, unclamped: a text may
// read 105%.
export function shownPercentage(job: RunningJobFacts | null | undefined): number {
  if (!job) return 0;
  return finite(job.percentage) + finite(job.containerPercentage);
}

export function barWidth(percentage: number): number {
  return Math.min(100, Math.max(0, finite(percentage)));
}

// "01:02:05"; hours may take more digits. A start in the future (a clock
// set back) or one that cannot be read counts as just begun.
export function elapsedText(startTime: string, now: number): string {
  const start = Date.parse(startTime);
  const elapsed = Number.isNaN(start) ? 0 : Math.max(0, now - start);
  const hours = Math.floor(elapsed / 3_600_000);
  const minutes = Math.floor((elapsed % 3_600_000) / 60_000);
  const seconds = Math.floor((elapsed % 60_000) / 1000);
  return [hours, minutes, seconds].map((n) => String(n).padStart(2, "0")).join(":");
}

export function shortJobId(id: string): string {
  return id.slice(-10);
}

export function statusLine(status: string | null | undefined): string {
  return status ? status : "Pulling image";
}

export function estimateText(estimate: { from?: number; to?: number } | null | undefined): string {
  return `${finite(estimate?.from)} ~ ${finite(estimate?.to)}s`;
}
