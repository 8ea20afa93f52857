// The radar's dots, one tick every 2 s while the radar is shown.
import { useEffect, useState } from "react";

import { nextDots, type RadarDot } from "./radarDots";

export function useRadarDots(interval = 2000): RadarDot[] {
  const [dots, setDots] = useState<RadarDot[]>([]);
  useEffect(() => {
    const timer = setInterval(() => setDots((current) => nextDots(current, Math.random)), interval);
    return () => clearInterval(timer);
  }, [interval]);
  return dots;
}
