import { useState } from "react";

import { JobLogs } from "./jobs/JobLogs";
import { useAwayFromNewest } from "./jobs/useAwayFromNewest";
import { useLinesThatFit } from "./jobs/useLinesThatFit";

// The log fades out toward the top.
const logMask = "linear-gradient(-6.12deg, rgba(0, 0, 0, 0.8), transparent)";

// The job log over the training clip, anchored at its newest line. There it
// draws the lines that fill the column; all of them once the user scrolls
// toward the older ones.
export function JobLogColumn() {
  const [column, setColumn] = useState<HTMLDivElement | null>(null);
  const { away, onScroll } = useAwayFromNewest();
  const fit = useLinesThatFit(column);
  return (
    <div
      ref={setColumn}
      data-testid="job-log-column"
      onScroll={onScroll}
      className="no-scrollbar absolute inset-0 flex flex-col-reverse overflow-y-auto px-10 py-12"
      style={{ maskImage: logMask, WebkitMaskImage: logMask }}
    >
      <JobLogs newest={away ? null : fit} />
    </div>
  );
}
