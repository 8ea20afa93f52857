// The member's reward history: total, kinds of work, one chart point per day
// and one entry per rewarded job. The dialog always asks for every kind and
// narrows the record itself.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";

import { post } from "./client";
import { networkKeys } from "./networkKeys";

// A kind of work names its chart field, its legend and its entries' type.
const historyType = z.object({
  key: z.string(),
  label: z.string(),
  color: z.string(),
  type: z.string(),
});

// A day label and one amount per kind, named by the kind's key.
const chartPoint = z.looseObject({ date: z.string() }).transform((point): ChartPoint => point);

// One rewarded job. Its id, time and kind are what make it a row, and an
// amount that is there but no number is no reward to show: without them the
// entry cannot be read. An absent or unreadable job name is empty, an absent
// or unreadable duration absent, an absent amount 0.
const historyEntry = z.object({
  id: z.union([z.string(), z.number()]).transform(String),
  createdAt: z.string(),
  modelType: z.string().catch(""),
  type: z.string(),
  trainTime: z.number().optional().catch(undefined),
  amount: z
    .number()
    .nullish()
    .transform((value) => value ?? 0),
});

const trainingHistory = z.looseObject({
  totalAmount: z.unknown().optional(),
  types: z.unknown().optional(),
  chart: z.unknown().optional(),
  histories: z.unknown().optional(),
});

// One list of the record, each item read on its own: an absent or null list
// is empty, and an item that cannot be read is left out and named on the
// console, so that the rest still shows.
function readList<T>(list: unknown, item: z.ZodType<T>, name: string): T[] {
  if (list === undefined || list === null) return [];
  if (!Array.isArray(list)) {
    console.error(`The reward history's ${name} is no list`, list);
    return [];
  }
  const read: T[] = [];
  for (const value of list) {
    const parsed = item.safeParse(value);
    if (parsed.success) read.push(parsed.data);
    else console.error(`An item of the reward history's ${name} is unreadable`, value);
  }
  return read;
}

// An absent total is 0; so is one that cannot be read, which is also named.
function readTotal(total: unknown): number {
  if (total === undefined || total === null) return 0;
  if (typeof total === "number" && Number.isFinite(total)) return total;
  console.error("The reward history's total is unreadable", total);
  return 0;
}

// A reply without data fails; anything inside it that cannot be read is
// left out.
export function readTrainingHistory(data: unknown): TrainingHistory {
  const record = trainingHistory.parse(data);
  return {
    totalAmount: readTotal(record.totalAmount),
    types: readList(record.types, historyType, "types"),
    chart: readList(record.chart, chartPoint, "chart"),
    histories: readList(record.histories, historyEntry, "histories"),
  };
}

export type HistoryType = z.infer<typeof historyType>;
export type ChartPoint = { date: string; [key: string]: unknown };
export type HistoryEntry = z.infer<typeof historyEntry>;
export interface TrainingHistory {
  totalAmount: number;
  types: HistoryType[];
  chart: ChartPoint[];
  histories: HistoryEntry[];
}

export async function getTrainingHistory(): Promise<TrainingHistory> {
  const reply = await post<unknown>("/api/v5/history/training", { type: "ALL" });
  return readTrainingHistory(reply.data);
}

export const trainingHistoryQueryOptions = () =>
  queryOptions({ queryKey: networkKeys.trainingHistory, queryFn: getTrainingHistory });

// Fetched only while the dialog is open; every opening fetches again and a
// cached record shows meanwhile.
export function useRewardHistory(enabled: boolean) {
  return useQuery({ ...trainingHistoryQueryOptions(), enabled });
}
