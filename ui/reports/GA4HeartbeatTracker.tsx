// Tells analytics that the page still runs: from mount, on every period,
// whatever the screen, the member or the window's visibility.
import { useEffect } from "react";

import { sendEvent } from "./analytics";
import { reportSettings } from "./reportSettings";

export const heartbeatEvent = {
  category: "User Engagement",
  action: "Heartbeat",
  label: "User is still active",
} as const;

export function GA4HeartbeatTracker({ periodMs = reportSettings().heartbeatMs }: { periodMs?: number }) {
  useEffect(() => {
    const timer = setInterval(() => {
      sendEvent(heartbeatEvent);
      console.log("Sent heartbeat event");
    }, periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return null;
}
