import { useLayoutEffect, useState } from "react";

import { linesThatFit } from "./linesThatFit";

// How many log lines fill `column` (its inner height, padding included), kept
// up to date as the column is resized, the window's and the page's zoom
// included; measured before the first paint.
export function useLinesThatFit(column: HTMLElement | null): number {
  const [lines, setLines] = useState(() => linesThatFit(0));
  useLayoutEffect(() => {
    if (!column) return;
    const measure = () => setLines(linesThatFit(column.clientHeight));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(column);
    return () => observer.disconnect();
  }, [column]);
  return lines;
}
