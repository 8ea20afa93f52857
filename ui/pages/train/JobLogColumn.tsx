import { JobLogs } from "./jobs/JobLogs";
import { useAwayFromNewest } from "./jobs/useAwayFromNewest";

// The log fades out toward the top.
const logMask = "linear-gradient(-6.12deg, rgba(0, 0, 0, 0.8), transparent)";

// The job log over the training clip, anchored at its newest line; all of
// its lines are drawn once the user scrolls toward the older ones.
export function JobLogColumn() {
  const { away, onScroll } = useAwayFromNewest();
  return (
    <div
      data-testid="job-log-column"
      onScroll={onScroll}
      className="no-scrollbar absolute inset-0 flex flex-col-reverse overflow-y-auto px-10 py-12"
      style={{ maskImage: logMask, WebkitMaskImage: logMask }}
    >
      <JobLogs onlyNewest={!away} />
    </div>
  );
}
