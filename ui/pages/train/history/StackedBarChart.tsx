import { memo, useMemo } from "react";
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, XAxis, YAxis } from "recharts";

import type { TrainingHistory } from "../../../api/trainingHistory";
import { formatNumberToShort } from "../../../components/formatters";
import { CustomizedAxisTick } from "./CustomizedAxisTick";
import { chartPoints, chartSeries, type FilterEntry } from "./historyRules";

// Rewards per day, one stacked column a day made of the chosen kinds, with
// a legend of the same kinds below.
export const StackedBarChart = memo(function StackedBarChart({
  data,
  filter,
}: {
  data: TrainingHistory | undefined;
  filter: FilterEntry | undefined;
}) {
  // Worked out once per reply and filter, not at each render of the dialog.
  const series = useMemo(() => chartSeries(data, filter), [data, filter]);
  const points = useMemo(() => chartPoints(data, series), [data, series]);
  return (
    <div className="mx-4 flex flex-col gap-4 p-4">
      <div data-testid="history-chart" className="h-[280px] w-full">
        <ResponsiveContainer width="100%" height={280}>
          <BarChart key={filter?.key ?? "none"} data={points} margin={{ top: 0, right: 0, bottom: 0, left: 0 }}>
            <CartesianGrid vertical={false} stroke="#FFFFFF1A" />
            <XAxis dataKey="date" tickLine={false} tick={<CustomizedAxisTick />} interval="preserveStartEnd" />
            <YAxis tickLine={false} tickFormatter={(value: number) => formatNumberToShort(value)} tick={{ fontSize: 11 }} />
            {/* The bars stand at their height from the first frame: growing them in would draw every bar again each frame. */}
            {series.map((s) => (
              <Bar key={s.key} dataKey={s.key} stackId="rewards" fill={s.color} isAnimationActive={false} />
            ))}
          </BarChart>
        </ResponsiveContainer>
      </div>
      <ul data-testid="history-legend" className="grid grid-cols-5 gap-x-4 gap-y-2">
        {series.map((s) => (
          <li key={s.key} className="flex items-center gap-2 text-[11px] text-ink-light">
            <span className="h-4 w-6 shrink-0 rounded-[3px]" style={{ backgroundColor: s.color }} />
            <span className="truncate">{s.label}</span>
          </li>
        ))}
      </ul>
    </div>
  );
});
