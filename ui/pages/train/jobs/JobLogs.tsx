import { type JobLogLevel, useJobStore } from "../../../state/jobStore";

const levelColour: Record<JobLogLevel, string> = {
  error: "text-[#E5484D]",
  success: "text-[#12A86B]",
  info: "text-[#232967]",
  warning: "text-[#C98A00]",
};

// The job log, newest line at the bottom. Given `newest`, only that many of
// the newest lines are drawn (null: all of them): a container that floods
// its output replaces every line of the log several times a second, and
// laying out all 500 each time holds the page while only the lines that fill
// the column can be in view.
export function JobLogs({ newest }: { newest: number | null }) {
  const logs = useJobStore((state) => state.logs);
  const drawn = newest === null ? logs : logs.slice(0, newest);
  // Two equal lines in the same millisecond still get keys of their own.
  const seen = new Map<string, number>();
  return (
    <div data-testid="job-logs" className="flex flex-col-reverse gap-2 font-log text-[11px] leading-[13px]">
      {drawn.map((entry) => {
        const base = `${entry.timestamp}${entry.message}`;
        const count = seen.get(base) ?? 0;
        seen.set(base, count + 1);
        return (
          <p
            key={count === 0 ? base : `${base}#${count}`}
            data-level={entry.level}
            className={`whitespace-pre-wrap [overflow-wrap:anywhere] ${levelColour[entry.level] ?? levelColour.info}`}
          >
            {entry.message}
          </p>
        );
      })}
    </div>
  );
}
