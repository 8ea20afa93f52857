// Uploads a job's result file; answers the stored file's address.
import { z } from "zod";

import { post } from "./client";

const uploadAnswer = z.object({ url: z.string().min(1) });

export async function uploadFileToCdn(
  file: { bytes: Uint8Array; contentType: string; fileName: string },
  memberToken: string | null,
): Promise<{ url: string }> {
  const form = new FormData();
  form.append("file", new Blob([file.bytes as BlobPart], { type: file.contentType }), file.fileName);
  const reply = await post<unknown>("/api/v5/model/upload", form, { memberToken });
  const answer = uploadAnswer.safeParse(reply.data);
  // Thrown as text so that the job's failure line reads it.
  if (!answer.success) throw "The upload answered no address of the stored file";
  return answer.data;
}
