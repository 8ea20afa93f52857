// The rules that turn a container's result into the job's completion.
import type { CompletionBody } from "../api/completeJob";
import type { JobOrder } from "../state/jobStore";
import { JobConsumerError } from "./jobConsumerError";

// The container's success line as the consumer reads it.
export interface ContainerResult {
  output_path?: unknown;
  output?: unknown;
  [key: string]: unknown;
}

export type ResultKind = { kind: "file"; path: string } | { kind: "inline"; output: unknown };

// A key counts only with a value that is not absent, null, false, 0 or "".
export function isNonEmpty(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== "" && !Number.isNaN(value);
}

// What a result that is no JSON object is instead.
function resultShape(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "nothing";
  if (Array.isArray(value)) return "a JSON array";
  return `a ${typeof value}`;
}

// The run command answers JSON text; an object already parsed is used as it
// is. Anything else is not a result, and the failure's text says what it is.
export function parseContainerResult(answer: unknown): ContainerResult {
  let value: unknown = answer;
  if (typeof answer === "string") {
    try {
      value = JSON.parse(answer);
    } catch {
      throw "The container's result is not JSON";
    }
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw `The container's result is ${resultShape(value)}, not a JSON object`;
  }
  return value as ContainerResult;
}

// A result file wins over an inline result; neither fails the job.
export function resultKind(result: ContainerResult): ResultKind {
  if (isNonEmpty(result.output_path)) return { kind: "file", path: String(result.output_path) };
  if (isNonEmpty(result.output)) return { kind: "inline", output: result.output };
  throw new JobConsumerError("No payload to complete", "NO_PAYLOAD_TO_COMPLETE");
}

const fileTypes: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  mp4: "video/mp4",
  mov: "video/quicktime",
  avi: "video/x-msvideo",
  mkv: "video/x-matroska",
  webm: "video/webm",
  m4a: "audio/mp4",
  txt: "text/plain",
  json: "application/json",
  csv: "text/csv",
  zip: "application/zip",
  tar: "application/x-tar",
  gz: "application/gzip",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  m4v: "video/x-m4v",
  m4b: "audio/mp4",
  m4p: "audio/mp4",
  m4u: "video/vnd.mpegurl",
};

export function mapExtensionToFileType(extension: string): string {
  return Object.hasOwn(fileTypes, extension) ? fileTypes[extension] : "application/octet-stream";
}

// The uploaded file's name (<job id>-<base name>) and content type.
export function generateFileName(jobId: string, outputPath: string): { fileName: string; contentType: string } {
  const base = outputPath.slice(outputPath.lastIndexOf("/") + 1);
  if (base === "") throw new JobConsumerError("Invalid output path", "INVALID_OUTPUT_PATH");
  const extension = base.slice(base.lastIndexOf(".") + 1);
  return { fileName: `${jobId}-${base}`, contentType: mapExtensionToFileType(extension) };
}

export function fileCompletion(job: JobOrder, resultUrl: string): CompletionBody {
  return { payload: job.payload, resultUrl };
}

export function inlineCompletion(job: JobOrder, output: unknown): CompletionBody {
  return { id: job.id, payload: output };
}

// A reward counts only as a finite number; anything else adds nothing.
export function creditedReward(reward: unknown): number | null {
  return typeof reward === "number" && Number.isFinite(reward) ? reward : null;
}

export function completionLine(jobId: string, reward: number | null): string {
  return reward === null
    ? `Job ${jobId} completed; the network answered no reward amount`
    : `Job ${jobId} completed, ${reward} ZEVA added to your balance`;
}
