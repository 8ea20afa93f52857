// Asks the network for a job of the default model.
import { useMutation } from "@tanstack/react-query";

import { type JobOrder, jobOrderSchema } from "../state/jobStore";
import { post } from "./client";

// 24 random lower-case hexadecimal digits, the form of the network's order ids.
export function fakeMongoObjectId(random: () => number = Math.random): string {
  let id = "";
  for (let i = 0; i < 24; i++) id += "0123456789abcdef"[Math.floor(random() * 16)];
  return id;
}

export async function startAIJob(): Promise<JobOrder> {
  const reply = await post<Record<string, unknown>>("/api/v3/ai/start-job", { auto: true });
  return jobOrderSchema.parse({ ...reply.data, orderId: fakeMongoObjectId() });
}

export const useStartAIJob = () => useMutation({ mutationFn: startAIJob, retry: false });
