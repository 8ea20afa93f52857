import type { JobOrder } from "../../../state/jobStore";
import { CardFrame } from "./CardFrame";
import { CurrentJobWithStatusCheck } from "./CurrentJobWithStatusCheck";

export function CurrentRunningJob({ job }: { job: JobOrder }) {
  return (
    <CardFrame testId="running-job">
      <div className="flex h-full flex-col justify-center gap-1.5 px-3">
        <CurrentJobWithStatusCheck job={job} />
      </div>
    </CardFrame>
  );
}
