import { progressPercent } from "./updateRules";

// A thin bar: current of total, empty while the total is unknown.
export function SimpleProgressBar({ current, total }: { current: number; total: number }) {
  return (
    <div
      role="progressbar"
      aria-valuenow={Math.round(progressPercent(current, total))}
      className="h-1 w-full overflow-hidden rounded-full bg-black/8"
    >
      <div
        className="h-full rounded-full bg-primary transition-[width] duration-300"
        style={{ width: `${progressPercent(current, total)}%` }}
      />
    </div>
  );
}
