import { useEffect } from "react";

import { flushPullItems, handleDockerPullingLogs } from "./pullLogs";

declare global {
  interface Window {
    handleDockerPullingLogs?: (value: unknown) => void;
  }
}

// Receives pull progress from the native side while mounted.
export function DockerPullingLogs() {
  useEffect(() => {
    window.handleDockerPullingLogs = handleDockerPullingLogs;
    return () => {
      if (window.handleDockerPullingLogs === handleDockerPullingLogs) delete window.handleDockerPullingLogs;
      flushPullItems();
    };
  }, []);
  return null;
}
