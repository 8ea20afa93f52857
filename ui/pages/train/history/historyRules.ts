// What the reward-history dialog shows of the record for the chosen kind.
import type { ChartPoint, HistoryEntry, HistoryType, TrainingHistory } from "../../../api/trainingHistory";

export type FilterEntry = HistoryType;

export const ALL_KEY = "ALL";

export function allFilter(label: string): FilterEntry {
  return { key: ALL_KEY, label, color: "#000000", type: ALL_KEY };
}

// All, then the record's kinds (All alone before data arrives).
export function filterList(data: TrainingHistory | undefined, allLabel: string): FilterEntry[] {
  return [allFilter(allLabel), ...(data?.types ?? [])];
}

const showsAll = (filter: FilterEntry | undefined) => !filter || filter.key === ALL_KEY;

export function historyRows(data: TrainingHistory | undefined, filter: FilterEntry | undefined): HistoryEntry[] {
  if (!data) return [];
  if (showsAll(filter)) return data.histories;
  return data.histories.filter((entry) => entry.type === filter!.type);
}

export function chartSeries(data: TrainingHistory | undefined, filter: FilterEntry | undefined): HistoryType[] {
  if (!data) return [];
  if (showsAll(filter)) return data.types;
  return data.types.filter((type) => type.key === filter!.key);
}

// A chart amount the network left out or sent as something else counts as 0.
export function chartPoints(data: TrainingHistory | undefined, series: HistoryType[]): ChartPoint[] {
  return (data?.chart ?? []).map((point) => {
    const out: ChartPoint = { date: point.date };
    for (const s of series) {
      const value = point[s.key];
      out[s.key] = typeof value === "number" && Number.isFinite(value) ? value : 0;
    }
    return out;
  });
}

const SEPARATORS = ["-", "/", ".", " "];

// Day-first labels: the first separator found splits day from month.
export function dayAndMonth(label: string): { day: number; month: number } | null {
  const separator = SEPARATORS.find((s) => label.includes(s));
  if (!separator) return null;
  const [day, month] = label.split(separator).map((part) => Number.parseInt(part, 10));
  if (Number.isNaN(day) || month === undefined || Number.isNaN(month)) return null;
  return { day, month };
}

// The label names today when that day of that month in this year is today.
export function isTodayLabel(label: string, now: Date): boolean {
  const parts = dayAndMonth(label);
  if (!parts) return false;
  const date = new Date(now.getFullYear(), parts.month - 1, parts.day);
  // A day the month does not have (31-11) is no date, not the 1st of the next.
  if (date.getMonth() !== parts.month - 1 || date.getDate() !== parts.day) return false;
  return date.getFullYear() === now.getFullYear() && date.getMonth() === now.getMonth() && date.getDate() === now.getDate();
}

// "14:05:09 16/12/2026" in the interface language, 24-hour clock.
// One pair of formatters per language: making one costs far more than using
// it, and the history lists a thousand rows.
const entryFormats = new Map<string, { time: Intl.DateTimeFormat; date: Intl.DateTimeFormat }>();

function entryFormat(language: string) {
  let format = entryFormats.get(language);
  if (!format) {
    format = {
      time: new Intl.DateTimeFormat(language, { hour12: false, hour: "2-digit", minute: "2-digit", second: "2-digit" }),
      date: new Intl.DateTimeFormat(language),
    };
    entryFormats.set(language, format);
  }
  return format;
}

export function entryTime(createdAt: string, language: string): string {
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return createdAt;
  const format = entryFormat(language);
  return `${format.time.format(at)} ${format.date.format(at)}`;
}
