// When the start-job poll may ask the network for a job, and when a job that
// the network answered may be taken: one rule for both, so that a job never
// joins the queue under conditions in which the poll would not have asked.

export interface PollConditions {
  // Jobs are received at all (auto-run on, Docker ready, the model list
  // loaded, no update waiting) and the poll is still shown.
  canReceiveJobs: boolean;
  isDefaultModelReady: boolean;
  queuedJobs: number;
}

export function mayAskForJob({ canReceiveJobs, isDefaultModelReady, queuedJobs }: PollConditions): boolean {
  return canReceiveJobs && isDefaultModelReady && queuedJobs === 0;
}

// A job answered to `askedFor` (the member's token when the request left) is
// taken only when the poll could ask now, for the same member.
export function mayTakePolledJob(now: PollConditions, askedFor: string | null, memberNow: string | null): boolean {
  return askedFor === memberNow && mayAskForJob(now);
}
