// The crash-report scope of one job: breadcrumbs of its steps, and one report
// when it fails.
import { Scope, captureEvent } from "@sentry/react";

import type { JobOrder } from "../state/jobStore";

export type JobScope = Scope;

export function newJobScope(): JobScope {
  return new Scope();
}

export function jobBreadcrumb(scope: JobScope, message: string): void {
  scope.addBreadcrumb({ category: "job", level: "info", message });
}

export function clearJobScope(scope: JobScope): void {
  scope.clearBreadcrumbs();
  scope.clearAttachments();
}

// An error of a container's own status line keeps the line's `error` field.
export class ContainerLineError extends Error {
  constructor(
    message: string,
    readonly error?: string,
  ) {
    super(message);
  }
}

// The report prefers the container's own last error line over the failure.
export function jobReportText(failure: unknown, earlierError: Error | null): string {
  if (earlierError) {
    const label = earlierError instanceof ContainerLineError && earlierError.error ? earlierError.error : "Unknown";
    return `[${label}] ${earlierError.message}`;
  }
  return failure instanceof Error ? failure.message : String(failure);
}

export function sendJobFailureReport(scope: JobScope, job: JobOrder, text: string): void {
  const image = job.dockerConfig.image;
  scope.setTags({ name: job.title, dockerImage: image, type: "job_failure" });
  scope.setExtras({ title: job.title, jobId: job.id, dockerImage: image, dockerEnv: job.dockerConfig.env ?? [], error: text });
  scope.setFingerprint(["job_failure", image, text]);
  captureEvent(
    { message: text, level: "error", exception: { values: [{ type: `Run ${image} failed`, value: text }] } },
    { captureContext: scope },
  );
}
