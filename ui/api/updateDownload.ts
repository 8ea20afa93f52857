// Tells the network that this computer installed a model.
import { post } from "./client";

export async function updateDownload(modelId: string | undefined): Promise<unknown> {
  if (!modelId) throw new Error("No modelId provided!");
  const reply = await post<unknown>("/api/v5/prompt-app/update-download", { modelId });
  return reply.data;
}
