// Under test automation only (navigator.webdriver), the job loop's state is
// readable, and the auto-run switch settable, from the automation session.
import { useJobStore } from "../state/jobStore";

declare global {
  interface Window {
    __zevaJobLoop?: {
      state: () => string;
      setAutoRun: (on: boolean) => void;
    };
  }
}

export function exposeJobLoopToAutomation(): void {
  if (!navigator.webdriver) return;
  window.__zevaJobLoop = {
    state: () => {
      const { logs, pendingJobs, currentJob, isAutoRunningEnabled } = useJobStore.getState();
      return JSON.stringify({
        logs,
        pendingJobs: pendingJobs.map((j) => j.id),
        currentJob: currentJob && { ...currentJob, error: currentJob.error?.message ?? null },
        isAutoRunningEnabled,
      });
    },
    setAutoRun: (on) => useJobStore.getState().setIsAutoRunningEnabled(on),
  };
}
