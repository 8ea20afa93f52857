import { getErrorMessage } from "../../../api/errors";
import { formatBalance } from "../../../components/formatters";
import { HourglassIcon, ZevaCoinIcon } from "../../../components/icons";
import { type JobOrder, useJobStore } from "../../../state/jobStore";
import { CountUp } from "./CountUp";
import { AnimationError, AnimationSuccess } from "./JobAnimations";
import { runningView, shortJobId, shownPercentage, statusLine } from "./jobPanelRules";
import { ProgressBar } from "./ProgressBar";
import { rewardAmount } from "./rewardAmount";

// The running job: its failure, its success, or its progress.
export function CurrentJobWithStatusCheck({ job }: { job: JobOrder }) {
  const current = useJobStore((state) => state.currentJob);
  const view = runningView(current);

  if (view === "error") {
    return (
      <div data-testid="job-error" className="flex flex-col items-center gap-2 text-center">
        <AnimationError className="h-8 w-8" />
        <p className="line-clamp-4 text-xs text-[#E5484D] [overflow-wrap:anywhere]">{getErrorMessage(current?.error)}</p>
      </div>
    );
  }
  if (view === "success") {
    return (
      <div data-testid="job-success" className="flex flex-col items-center gap-2">
        <AnimationSuccess className="h-14 w-14" />
        <p className="flex items-center gap-1 text-sm font-bold text-ink">
          <ZevaCoinIcon width={16} height={16} />+{formatBalance(rewardAmount(current?.reward))}
        </p>
      </div>
    );
  }

  const percentage = shownPercentage(current);
  return (
    <div data-testid="job-progress" className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between gap-2">
        <span className="flex items-center gap-1 text-ink">
          <HourglassIcon width={16} height={16} className="text-primary" />
          {current?.startTime && <CountUp startTime={current.startTime} />}
        </span>
        <span className="max-w-[150px] truncate rounded-full bg-primary/10 px-2 py-0.5 text-[10px] font-medium text-primary">
          {job.title}
        </span>
      </div>
      <div className="flex flex-col gap-2 rounded-lg bg-surface p-3">
        <div className="flex items-center justify-between gap-2 text-[11px]">
          <span data-testid="job-status" className="min-w-0 truncate text-ink">
            {statusLine(current?.status)}
          </span>
          <span className="shrink-0 font-mono text-[10px] text-ink-light">{shortJobId(current?.id ?? job.id)}</span>
        </div>
        <ProgressBar percentage={percentage} />
        <div className="flex items-center justify-between text-xs">
          <span className="flex items-center gap-1 font-medium text-ink">
            <ZevaCoinIcon width={16} height={16} />+{formatBalance(job.reward)}
          </span>
          <span data-testid="job-percentage" className="font-medium text-[#12A86B] tabular-nums">
            {percentage}%
          </span>
        </div>
      </div>
    </div>
  );
}
