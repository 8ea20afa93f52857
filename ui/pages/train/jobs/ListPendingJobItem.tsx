import { formatBalance } from "../../../components/formatters";
import { CpuIcon, GpuIcon, RamIcon, WifiIcon, ZevaCoinIcon } from "../../../components/icons";
import type { JobOrder } from "../../../state/jobStore";
import { CardFrame } from "./CardFrame";
import { estimateText } from "./jobPanelRules";

const specs = [
  { label: "Wifi", Icon: WifiIcon },
  { label: "RAM", Icon: RamIcon },
  { label: "CPU", Icon: CpuIcon },
  { label: "GPU", Icon: GpuIcon },
];

// A job waiting behind the running one.
export function ListPendingJobItem({ job }: { job: JobOrder }) {
  return (
    <CardFrame testId="pending-job">
      <div className="flex h-full flex-col justify-center gap-4">
        <div className="flex gap-4 px-4">
          <img src={job.icon} alt={job.title} className="h-14 w-14 shrink-0 rounded-lg bg-surface object-cover" />
          <div className="flex min-w-0 flex-col justify-center gap-1 text-xs">
            <p className="truncate font-medium text-ink">{job.title}</p>
            <p className="truncate text-[11px] text-ink-light">
              Estimated time: <span className="text-primary">{estimateText(job.estimateTime)}</span>
            </p>
            <p className="flex items-center gap-1 truncate font-medium text-ink">
              <ZevaCoinIcon width={16} height={16} />+ {formatBalance(job.reward)}
            </p>
          </div>
        </div>
        <div className="h-px bg-primary/30" />
        <div className="flex justify-evenly text-[10px] text-ink-light">
          {specs.map(({ label, Icon }) => (
            <span key={label} className="flex items-center gap-1">
              <Icon width={16} height={16} className="text-primary" />
              {label}
            </span>
          ))}
        </div>
      </div>
    </CardFrame>
  );
}
