// The page's half of the container protocol: every status and output line
// that the native side pushes while a job runs.
import { useJobStore } from "../state/jobStore";
import { ContainerLineError } from "./jobReport";
import { isNonEmpty } from "./jobResult";

declare global {
  interface Window {
    handleDockerLogs?: (message: unknown) => void;
  }
}

type StatusLine = { status?: unknown; progress?: unknown; message?: unknown; error?: unknown };

function parsed(message: unknown): { value: unknown } | null {
  if (typeof message !== "string") return { value: message };
  try {
    return { value: JSON.parse(message) };
  } catch {
    return null;
  }
}

export function handleDockerLogs(message: unknown): void {
  const store = useJobStore.getState();
  const line = parsed(message);
  if (line === null || line.value === null) {
    console.log("> Payload", message);
    store.addLog({ message: `[Docker] ${String(message)}`, level: "info" });
    return;
  }
  if (typeof line.value !== "object") return;
  const { status, progress, message: text, error } = line.value as StatusLine;
  if (!isNonEmpty(status)) return;
  if (typeof progress === "number" && progress !== 0 && !Number.isNaN(progress)) store.setContainerProgress(progress);
  if (!isNonEmpty(text)) return;
  const isError = status === "error";
  store.addLog({ message: String(text), level: isError ? "error" : "info" });
  const errorField = isNonEmpty(error) ? String(error) : undefined;
  store.updateCurrentJob({
    status: String(text),
    error: isError ? new ContainerLineError(errorField ?? String(text), errorField) : null,
  });
}

export function installDockerLogs(): void {
  window.handleDockerLogs = handleDockerLogs;
}

export function removeDockerLogs(): void {
  if (window.handleDockerLogs === handleDockerLogs) delete window.handleDockerLogs;
}
