import { useState } from "react";
import { useTranslation } from "react-i18next";

import { isTodayLabel } from "./historyRules";

// The day under a bar column; today's reads "Today".
export function CustomizedAxisTick({ x = 0, y = 0, payload }: { x?: number; y?: number; payload?: { value?: string | number } }) {
  const { t } = useTranslation();
  const label = String(payload?.value ?? "");
  const [today] = useState(() => isTodayLabel(label, new Date()));
  return (
    <g transform={`translate(${x},${y})`}>
      <text x={0} y={4} dy={6} dx={10} textAnchor="end" fontSize={11} fill={today ? "#8D38FD" : "#1111118F"}>
        {today ? t("date.label.today") : label}
      </text>
    </g>
  );
}
