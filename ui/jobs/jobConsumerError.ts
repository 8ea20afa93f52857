// The failure of one step of a job, shown as "<message> (Code: <code>)".
import { getErrorMessage } from "../api/errors";

export type JobFailureCode =
  | "RUN_CONTAINER_FAILED"
  | "DOWNLOAD_OUTPUT_FAILED"
  | "INVALID_OUTPUT_PATH"
  | "UPLOAD_FILE_TO_CDN_FAILED"
  | "NO_PAYLOAD_TO_COMPLETE"
  | "COMPLETE_JOB_FAILED"
  | "REMOVE_CONTAINER_FAILED";

export class JobConsumerError extends Error {
  readonly isJobConsumerError = true as const;

  constructor(
    message: string,
    readonly code: JobFailureCode,
  ) {
    super(message);
    this.name = "JobConsumerError";
  }
}

export function isJobConsumerError(error: unknown): error is JobConsumerError {
  return typeof error === "object" && error !== null && (error as JobConsumerError).isJobConsumerError === true;
}

// The messages of the steps whose failure carries the underlying cause.
const causedMessages = {
  RUN_CONTAINER_FAILED: "Failed to run container",
  DOWNLOAD_OUTPUT_FAILED: "Failed to get result",
  UPLOAD_FILE_TO_CDN_FAILED: "Failed to upload result",
  COMPLETE_JOB_FAILED: "Failed to complete job",
  REMOVE_CONTAINER_FAILED: "Failed to remove container",
} as const;

export function stepFailure(code: keyof typeof causedMessages, cause: unknown): JobConsumerError {
  return new JobConsumerError(`${causedMessages[code]}: ${getErrorMessage(cause)}`, code);
}
