// The report of an AI job that failed, built in the job's own scope.
import type { Event, Scope } from "@sentry/react";

// The job fields the report reads.
export interface ReportedJob {
  id: string;
  title: string;
  dockerConfig: { image: string; env?: string[] | null };
}

// The error a container reported on its own last status line; `error` is
// that line's error field, when it had one.
export interface StoredJobError {
  message: string;
  error?: string;
}

export function jobReportText(failure: unknown, storedError: StoredJobError | null): string {
  if (storedError) return `[${storedError.error || "Unknown"}] ${storedError.message}`;
  if (failure instanceof Error) return failure.message;
  return typeof failure === "string" ? failure : String(failure);
}

// The names of "NAME=value" environment strings: the values may hold
// credentials and never leave the machine.
export function environmentNames(env: readonly string[] | null | undefined): string[] {
  return (env ?? []).map((entry) => {
    const at = entry.indexOf("=");
    return at < 0 ? entry : entry.slice(0, at);
  });
}

export interface JobFailureReport {
  tags: Record<string, string>;
  extra: Record<string, unknown>;
  fingerprint: string[];
  event: Event;
}

export function jobFailureReport(job: ReportedJob, text: string): JobFailureReport {
  const image = job.dockerConfig.image;
  return {
    tags: { name: job.title, dockerImage: image, type: "job_failure" },
    extra: {
      title: job.title,
      jobId: job.id,
      dockerImage: image,
      dockerEnv: environmentNames(job.dockerConfig.env),
      error: text,
    },
    fingerprint: ["job_failure", image, text],
    event: { message: text, level: "error", exception: { values: [{ type: `Run ${image} failed`, value: text }] } },
  };
}

export function jobBreadcrumb(scope: Scope, message: string): void {
  scope.addBreadcrumb({ category: "job", level: "info", message });
}

// A job that succeeded leaves nothing behind in its scope.
export function clearJobScope(scope: Scope): void {
  scope.clearBreadcrumbs();
  scope.clearAttachments();
}

export function sendJobFailureReport(scope: Scope, job: ReportedJob, text: string): void {
  const report = jobFailureReport(job, text);
  scope.setTags(report.tags);
  scope.setExtras(report.extra);
  scope.setFingerprint(report.fingerprint);
  scope.captureEvent(report.event);
}
