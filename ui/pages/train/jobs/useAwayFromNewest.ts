import { type UIEvent, useCallback, useState } from "react";

// Whether the user has scrolled a bottom-anchored column (flex-direction
// column-reverse, so its scroll offset is 0 at the newest line and negative
// above it) away from its newest line.
export function useAwayFromNewest() {
  const [away, setAway] = useState(false);
  const onScroll = useCallback((event: UIEvent<HTMLElement>) => setAway(Math.abs(event.currentTarget.scrollTop) >= 1), []);
  return { away, onScroll };
}
