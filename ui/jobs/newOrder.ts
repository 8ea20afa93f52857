// A "new_order" of the job socket: validated and queued, or logged as invalid.
import { ZodError } from "zod";

import { getErrorMessage } from "../api/errors";
import { jobOrderSchema, useJobStore } from "../state/jobStore";
import { markJobStep } from "./jobMarks";

function failureText(error: unknown): string {
  if (error instanceof ZodError) return getErrorMessage(error);
  return error instanceof Error ? error.message : String(error);
}

export function receiveOrder(payload: unknown): void {
  const { addLog, addPendingJob } = useJobStore.getState();
  const received = performance.now();
  console.log("[WS] New order received", payload);
  try {
    const value: unknown = typeof payload === "string" ? JSON.parse(payload) : payload;
    const job = jobOrderSchema.parse(value);
    markJobStep(job.id, "order", received);
    console.log("[WS] Parsed order:", job);
    addPendingJob(job);
    addLog({ message: `[WS] New job received: ${job.id}`, level: "info" });
  } catch (e) {
    console.error("[WS] Invalid job data:", e);
    addLog({ message: `[WS] Invalid job data: ${failureText(e)}`, level: "error" });
  }
}
