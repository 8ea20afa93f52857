import { useEffect, useState } from "react";

type DockerLogMessage = string | { status?: string; message?: string; progress?: number; error?: string };

declare global {
  interface Window {
    handleDockerLogs?: ((line: DockerLogMessage) => void) | null;
  }
}

const keptLines = 500;

function describe(line: DockerLogMessage): string | null {
  if (typeof line === "string") {
    try {
      return describe(JSON.parse(line) as DockerLogMessage);
    } catch {
      return `[Docker] ${line}`;
    }
  }
  if (line === null || typeof line !== "object" || !line.status) return null;
  if (line.status === "error") return `error: ${line.error ?? line.message ?? ""}`;
  if (line.message !== undefined) return `${line.status}: ${line.message}`;
  return null;
}

// The Docker log of the main layout; its handler exists while it is shown.
export function DockerLog() {
  const [lines, setLines] = useState<string[]>([]);

  useEffect(() => {
    window.handleDockerLogs = (line) => {
      const text = describe(line);
      if (text !== null) setLines((old) => [text, ...old].slice(0, keptLines));
    };
    return () => {
      delete window.handleDockerLogs;
    };
  }, []);

  return (
    <ul data-testid="docker-log">
      {lines.map((line, i) => (
        <li key={lines.length - i}>{line}</li>
      ))}
    </ul>
  );
}
