import { barWidth } from "./jobPanelRules";

// A thin bar whose fill is the percentage clamped to 0..100.
export function ProgressBar({ percentage }: { percentage: number }) {
  const width = `${barWidth(percentage)}%`;
  return (
    <div className="relative h-1 w-full rounded-full bg-black/[0.03]">
      <div
        aria-hidden="true"
        className="absolute top-1/2 left-0 h-4 -translate-y-1/2 bg-gradient-to-l from-[#14C780]/40 to-transparent blur-[3px] transition-[width] duration-500"
        style={{ width }}
      />
      <div
        data-testid="progress-fill"
        className="absolute inset-y-0 left-0 rounded-full bg-gradient-to-r from-[#14C780] to-[#81FFCD] shadow-[0_0_8px_#14C78066] transition-[width] duration-500"
        style={{ width }}
      />
    </div>
  );
}
