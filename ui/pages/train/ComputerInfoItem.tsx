// One row of the computer panel: the title at the left, the value and its
// extra figure at the right.
export function ComputerInfoItem({ title, value, extraInfo }: { title: string; value: string; extraInfo: string }) {
  return (
    <div className="flex items-baseline justify-between gap-3 text-[10px] leading-[14px]">
      <span className="shrink-0 whitespace-nowrap text-ink-light">{title}:</span>
      <span className="min-w-0 truncate text-right">
        <span className="font-medium text-ink tabular-nums">{value}</span>
        {extraInfo !== "" && <span className="text-ink-light tabular-nums"> {extraInfo}</span>}
      </span>
    </div>
  );
}
