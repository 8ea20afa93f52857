// The member's reward history: total, kinds of work, one chart point per day
// and one entry per rewarded job. The dialog always asks for every kind and
// narrows the record itself.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";

import { post } from "./client";
import { networkKeys } from "./networkKeys";

const list = <T extends z.ZodType>(item: T) =>
  z
    .array(item)
    .nullish()
    .transform((value) => value ?? []);

const historyType = z.object({
  key: z.string(),
  label: z.string(),
  color: z.string(),
  type: z.string(),
});

// A day label and one amount per kind, named by the kind's key.
const chartPoint = z.looseObject({ date: z.string() }).transform((point): ChartPoint => point);

const historyEntry = z.object({
  id: z.union([z.string(), z.number()]).transform(String),
  createdAt: z.string(),
  modelType: z
    .string()
    .nullish()
    .transform((value) => value ?? ""),
  type: z.string(),
  trainTime: z.number().nullish(),
  amount: z
    .number()
    .nullish()
    .transform((value) => value ?? 0),
});

const trainingHistory = z.object({
  totalAmount: z
    .number()
    .nullish()
    .transform((value) => value ?? 0),
  types: list(historyType),
  chart: list(chartPoint),
  histories: list(historyEntry),
});

export type HistoryType = z.infer<typeof historyType>;
export type ChartPoint = { date: string; [key: string]: unknown };
export type HistoryEntry = z.infer<typeof historyEntry>;
export type TrainingHistory = z.infer<typeof trainingHistory>;

export async function getTrainingHistory(): Promise<TrainingHistory> {
  const reply = await post<unknown>("/api/v5/history/training", { type: "ALL" });
  return trainingHistory.parse(reply.data);
}

export const trainingHistoryQueryOptions = () =>
  queryOptions({ queryKey: networkKeys.trainingHistory, queryFn: getTrainingHistory });

// Fetched only while the dialog is open; every opening fetches again and a
// cached record shows meanwhile.
export function useRewardHistory(enabled: boolean) {
  return useQuery({ ...trainingHistoryQueryOptions(), enabled });
}
