// Asks the network for a job of the default model every few seconds while
// the queue is empty. The timer restarts whenever the queue or a condition
// changes; an answer to an earlier timer is not taken silently.
import { useEffect, useRef } from "react";

import { getErrorMessage } from "../api/errors";
import { useStartAIJob } from "../api/startJob";
import { useAppStore } from "../state/appStore";
import { type JobOrder, useJobStore } from "../state/jobStore";
import { jobTimings } from "./jobTimings";

const log = (message: string, level: "info" | "warning" | "error") => useJobStore.getState().addLog({ message, level });

// A job handed out to a timer that has since restarted: queued when jobs may
// still be received for the same member (the queue's duplicate check keeps
// it from running twice), otherwise logged.
function queueJob(job: JobOrder): void {
  try {
    useJobStore.getState().addPendingJob(job);
  } catch (e) {
    log(`Job ${job.id} from the start-job request was not queued: ${e instanceof Error ? e.message : String(e)}`, "warning");
  }
}

export function takeLateJob(job: JobOrder, stillReceiving: boolean, askedFor: string | null): void {
  if (stillReceiving && useAppStore.getState().accessToken === askedFor) queueJob(job);
  else log(`Job ${job.id} from the start-job request was not taken: jobs are no longer received`, "warning");
}

export function useStartJobPoll(canReceiveJobs: boolean, isDefaultModelReady: boolean): void {
  const pendingJobs = useJobStore((s) => s.pendingJobs);
  const { mutateAsync: startAIJob } = useStartAIJob();
  const receiving = useRef(canReceiveJobs);
  receiving.current = canReceiveJobs;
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
      if (!canReceiveJobs || useJobStore.getState().pendingJobs.length > 0 || !isDefaultModelReady) return;
      const askedFor = useAppStore.getState().accessToken;
      let job: JobOrder;
      try {
        job = await startAIJob();
      } catch (e) {
        if (!current) return;
        console.error("Error starting AI job", e);
        log(`Error starting AI job: ${getErrorMessage(e)}`, "error");
        return;
      }
      if (current) queueJob(job);
      else takeLateJob(job, mounted.current && receiving.current, askedFor);
    };
    const timer = setInterval(() => void tick(), jobTimings.startJobPollMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [pendingJobs, canReceiveJobs, isDefaultModelReady, startAIJob]);
}
