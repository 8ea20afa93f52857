// Asks the network for a job of the default model every few seconds while
// the queue is empty. The timer restarts whenever the queue or a condition
// changes; a job that comes back is taken only while the poll could ask now.
import { useEffect, useRef } from "react";

import { getErrorMessage } from "../api/errors";
import { useStartAIJob } from "../api/startJob";
import { useAppStore } from "../state/appStore";
import { type JobOrder, useJobStore } from "../state/jobStore";
import { type PollConditions, mayAskForJob, mayTakePolledJob } from "./jobPollRules";
import { jobTimings } from "./jobTimings";

// The layout's conditions as last rendered; the queue is read from the store.
export type LayoutConditions = Omit<PollConditions, "queuedJobs">;

// A job that the start-job request answered: queued when the poll could ask
// now for the member it asked for, otherwise dropped.
export function takePolledJob(job: JobOrder, layout: LayoutConditions, askedFor: string | null): void {
  const now = { ...layout, queuedJobs: useJobStore.getState().pendingJobs.length };
  if (!mayTakePolledJob(now, askedFor, useAppStore.getState().accessToken)) {
    console.info("Job from the start-job request dropped: the poll would not ask now", job.id);
    return;
  }
  // The queue is empty here, so the job is not refused as already queued.
  useJobStore.getState().addPendingJob(job);
}

export function useStartJobPoll(canReceiveJobs: boolean, isDefaultModelReady: boolean): void {
  const pendingJobs = useJobStore((s) => s.pendingJobs);
  const { mutateAsync: startAIJob } = useStartAIJob();
  const layout = useRef<LayoutConditions>({ canReceiveJobs, isDefaultModelReady });
  layout.current = { canReceiveJobs, isDefaultModelReady };
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    let current = true;
    const tick = async () => {
      if (!mayAskForJob({ canReceiveJobs, isDefaultModelReady, queuedJobs: useJobStore.getState().pendingJobs.length })) {
        return;
      }
      const askedFor = useAppStore.getState().accessToken;
      let job: JobOrder;
      try {
        job = await startAIJob();
      } catch (e) {
        if (!current) return;
        console.error("Error starting AI job", e);
        useJobStore.getState().addLog({ message: `Error starting AI job: ${getErrorMessage(e)}`, level: "error" });
        return;
      }
      const now = layout.current;
      takePolledJob(job, { ...now, canReceiveJobs: mounted.current && now.canReceiveJobs }, askedFor);
    };
    const timer = setInterval(() => void tick(), jobTimings.startJobPollMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [pendingJobs, canReceiveJobs, isDefaultModelReady, startAIJob]);
}
