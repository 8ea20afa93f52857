// Reports a job complete to the network: an inline result by the job's id,
// a result file by the job's payload and the file's address.
import { post } from "./client";

export type CompletionBody = { payload: string; resultUrl: string } | { id: string; payload: unknown };

// The completion's answer; the caller reads `reward`.
export type CompletionAnswer = { reward?: unknown; [key: string]: unknown } | null | undefined;

// memberToken: the token the job started under; the completion is never
// sent under another member's.
export async function completeOrderJob(body: CompletionBody, memberToken: string | null): Promise<CompletionAnswer> {
  if ("id" in body) {
    const reply = await post<CompletionAnswer>("/api/v3/ai/complete-job", body, { memberToken });
    return reply.data;
  }
  const reply = await post<{ item?: CompletionAnswer }>("/api/v6/prompt-app/complete-job", body, { memberToken });
  return reply.data?.item;
}
