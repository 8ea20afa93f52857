// The job panel's two status lights.
import type { CloudComputingStatus, DockerStatus } from "../../../jobs/jobLoopStatus";

export interface Light {
  isLoading: boolean;
  isError: boolean;
  label: string;
}

export function serverLight(status: CloudComputingStatus): Light {
  const connected = status === "connected";
  return { isLoading: false, isError: !connected, label: connected ? "common.label.connected" : "common.label.disconnected" };
}

export function dockerLight(status: DockerStatus): Light {
  if (status === "loading") return { isLoading: true, isError: false, label: "common.label.connecting" };
  if (status === "error") return { isLoading: false, isError: true, label: "common.label.disconnected" };
  return { isLoading: false, isError: false, label: "common.label.connected" };
}
