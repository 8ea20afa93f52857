// The job loop's state: the job log, the queue of waiting jobs (its first
// entry is the job being run), the running job's view and the auto-run
// switch. Only the switch survives a reload.
import { z } from "zod";
import { create } from "zustand";

// One job as the network hands it out. Numbers must be numbers and texts
// texts; `env` may be absent but not null.
export const jobOrderSchema = z.object({
  id: z.string(),
  orderId: z.string(),
  reward: z.number(),
  dockerConfig: z.object({
    image: z.string(),
    env: z.array(z.string()).optional(),
  }),
  payload: z.string(),
  title: z.string(),
  icon: z.string(),
  estimateTime: z.object({ from: z.number(), to: z.number() }),
  specs: z.object({
    wifi: z.boolean(),
    cpu: z.number(),
    gpu: z.number(),
    memory: z.number(),
    downloadSize: z.number(),
    chipManufacturer: z.string(),
  }),
});

export type JobOrder = z.infer<typeof jobOrderSchema>;

export type JobLogLevel = "info" | "success" | "warning" | "error";

export interface JobLogEntry {
  message: string;
  level: JobLogLevel;
  // When the store received the line (ISO 8601 UTC with milliseconds).
  timestamp: string;
}

export interface CurrentJob {
  id: string;
  // The consumer's own steps: 10, 30, 40, 50, 60.
  percentage: number;
  status: string;
  // The container's own progress scaled to 0..40.
  containerPercentage: number;
  showSuccessAnimation: boolean;
  // The container's latest error line, or the failure that ended the job.
  error: Error | null;
  // The order's offer; the completion's reward once the job succeeded, or
  // null when the completion answered no readable amount.
  reward: number | null;
  startTime: string;
}

export const maxLogEntries = 500;
export const autoRunStorageKey = "isAutoRunningEnabled";

export interface JobState {
  logs: JobLogEntry[];
  pendingJobs: JobOrder[];
  currentJob: CurrentJob | null;
  isAutoRunningEnabled: boolean;
}

export interface JobActions {
  // The consumer's wake-up, called once for every job queued.
  setJobQueuedListener: (listener: () => void) => void;
  // Lines that arrive faster than one per flush period are gathered and
  // written together (see logFlushMs); flushLogs writes them at once.
  addLog: (entry: { message: string; level: JobLogLevel }) => void;
  flushLogs: () => void;
  // Throws "Job <id> is already in the queue" when the id is queued or runs.
  // Once a job has left the queue its id may be queued again: the network
  // offers a job again under its id to have it retried.
  addPendingJob: (job: JobOrder) => void;
  removePendingJob: (job: JobOrder) => void;
  // Drops every waiting job but the one being run (null: drops them all).
  clearWaitingJobs: (runningJobId: string | null) => void;
  initJob: (job: CurrentJob) => void;
  updateCurrentJob: (fields: Partial<CurrentJob>) => void;
  setContainerProgress: (progress: number) => void;
  setIsAutoRunningEnabled: (enabled: boolean) => void;
  clearAllJobs: () => void;
}

export function readAutoRunSwitch(storage: Pick<Storage, "getItem"> | undefined): boolean {
  const value = storage?.getItem(autoRunStorageKey);
  return value === null || value === undefined ? true : value === "true";
}

// The container's progress (0..100) as its share of the bar (0..40),
// halves rounded up, not clamped.
export function containerShare(progress: number): number {
  return Math.floor((progress * 40) / 100 + 0.5);
}

function browserStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export const initialJobState = (): JobState => ({
  logs: [],
  pendingJobs: [],
  currentJob: null,
  isAutoRunningEnabled: readAutoRunSwitch(browserStorage()),
});

// A container may print thousands of lines a second: copying the 500 kept
// lines for each one would hold the page, so lines that follow each other
// within this period (ms) are written in one update.
export const logFlushMs = 100;

// Newest first, at most `maxLogEntries`.
export function withNewLines(logs: JobLogEntry[], oldestFirst: JobLogEntry[]): JobLogEntry[] {
  const fresh = oldestFirst.slice(-maxLogEntries).reverse();
  return fresh.length >= maxLogEntries ? fresh : fresh.concat(logs.slice(0, maxLogEntries - fresh.length));
}

export const useJobStore = create<JobState & JobActions>()((set, get) => {
  // The lines not yet written, the timer of their write and when the last
  // write was.
  let waitingLines: JobLogEntry[] = [];
  let flushTimer: ReturnType<typeof setTimeout> | null = null;
  let lastWrite = -Infinity;
  // Queuing a job wakes the consumer; the consumer registers itself, so
  // that the store does not depend on it.
  let wakeConsumer: () => void = () => {};

  return {
    ...initialJobState(),
    setJobQueuedListener: (listener) => {
      wakeConsumer = listener;
    },
    addLog: ({ message, level }) => {
      waitingLines.push({ message, level, timestamp: new Date().toISOString() });
      if (flushTimer !== null) return;
      const since = Date.now() - lastWrite;
      if (since >= logFlushMs) get().flushLogs();
      else flushTimer = setTimeout(() => get().flushLogs(), logFlushMs - since);
    },
    flushLogs: () => {
      if (flushTimer !== null) clearTimeout(flushTimer);
      flushTimer = null;
      lastWrite = Date.now();
      if (waitingLines.length === 0) return;
      const lines = waitingLines;
      waitingLines = [];
      set((state) => ({ logs: withNewLines(state.logs, lines) }));
    },
    addPendingJob: (job) => {
      if (get().pendingJobs.some((queued) => queued.id === job.id)) throw new Error(`Job ${job.id} is already in the queue`);
      set((state) => ({ pendingJobs: [...state.pendingJobs, job] }));
      wakeConsumer();
    },
    removePendingJob: (job) => set((state) => ({ pendingJobs: state.pendingJobs.filter((queued) => queued.id !== job.id) })),
    clearWaitingJobs: (runningJobId) =>
      set((state) => ({ pendingJobs: state.pendingJobs.filter((queued) => queued.id === runningJobId) })),
    initJob: (currentJob) => set({ currentJob }),
    updateCurrentJob: (fields) => set((state) => (state.currentJob ? { currentJob: { ...state.currentJob, ...fields } } : state)),
    setContainerProgress: (progress) =>
      set((state) =>
        state.currentJob ? { currentJob: { ...state.currentJob, containerPercentage: containerShare(progress) } } : state,
      ),
    setIsAutoRunningEnabled: (isAutoRunningEnabled) => {
      browserStorage()?.setItem(autoRunStorageKey, isAutoRunningEnabled ? "true" : "false");
      set({ isAutoRunningEnabled });
    },
    clearAllJobs: () => set({ pendingJobs: [], currentJob: null }),
  };
});
