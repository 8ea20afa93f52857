import { type JobLogLevel, useJobStore } from "../../../state/jobStore";

const levelColour: Record<JobLogLevel, string> = {
  error: "text-[#E5484D]",
  success: "text-[#12A86B]",
  info: "text-[#232967]",
  warning: "text-[#C98A00]",
};

// More lines than a log column 1,200 px tall shows (21 px a line; the
// column of a window about 2,400 screen pixels tall). In a taller one the faded top of
// the column stays empty until the user scrolls.
export const linesDrawnAtNewest = 60;

// The job log, newest line at the bottom. With `onlyNewest` only the newest
// lines are drawn: a container that floods its output replaces every line
// of the log several times a second, and laying out all 500 each time holds
// the page while none but the newest can be in view.
export function JobLogs({ onlyNewest }: { onlyNewest: boolean }) {
  const logs = useJobStore((state) => state.logs);
  const drawn = onlyNewest ? logs.slice(0, linesDrawnAtNewest) : logs;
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
