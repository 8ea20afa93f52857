import { useEffect, useState } from "react";

import { elapsedText } from "./jobPanelRules";

// The time since the job was taken, refreshed every second.
export function CountUp({ startTime }: { startTime: string }) {
  const [text, setText] = useState("00:00:00");
  useEffect(() => {
    const update = () => setText(elapsedText(startTime, Date.now()));
    update();
    const timer = setInterval(update, 1000);
    return () => clearInterval(timer);
  }, [startTime]);
  return <span className="font-mono text-xs text-ink tabular-nums">{text}</span>;
}
