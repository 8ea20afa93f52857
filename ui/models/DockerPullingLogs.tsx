import { useEffect } from "react";

import { useModelStore } from "../state/modelStore";
import { readPullItem } from "./pullLogs";

declare global {
  interface Window {
    handleDockerPullingLogs?: (value: unknown) => void;
  }
}

export function handleDockerPullingLogs(value: unknown): void {
  const item = readPullItem(value);
  if (item) useModelStore.getState().updateDownloadInfo(item);
}

// Receives pull progress from the native side while mounted.
export function DockerPullingLogs() {
  useEffect(() => {
    window.handleDockerPullingLogs = handleDockerPullingLogs;
    return () => {
      if (window.handleDockerPullingLogs === handleDockerPullingLogs) delete window.handleDockerPullingLogs;
    };
  }, []);
  return null;
}
