// A downloaded update waits for the queue: the job sources pause meanwhile.
import { useEffect } from "react";

import { useJobStore } from "../state/jobStore";

export function useUpdateHoldLine(updateWaits: boolean): void {
  useEffect(() => {
    if (!updateWaits) return;
    useJobStore.getState().addLog({
      message: "[WS] Disconnecting socket, stop receiving new orders to prepare for update",
      level: "info",
    });
  }, [updateWaits]);
}
