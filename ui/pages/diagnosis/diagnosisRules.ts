// Why the computer cannot take jobs: three checks in a fixed order, and the
// flags behind them.
import type { DockerStatus } from "../../jobs/jobLoopStatus";

export interface DiagnosisFlags {
  online: boolean;
  installed: boolean;
  starting: boolean;
  open: boolean;
}

export type DiagnosisEvent =
  | { type: "online"; value: boolean }
  | { type: "installed"; value: boolean }
  | { type: "start-pressed" }
  // 5 s after a start that succeeded.
  | { type: "start-settled" }
  | { type: "docker-status"; status: DockerStatus }
  | { type: "open" }
  | { type: "close" };

export function initialFlags(online: boolean): DiagnosisFlags {
  return { online, installed: false, starting: false, open: false };
}

export function nextFlags(flags: DiagnosisFlags, event: DiagnosisEvent): DiagnosisFlags {
  switch (event.type) {
    case "online":
      return { ...flags, online: event.value };
    case "installed":
      return { ...flags, installed: event.value };
    case "start-pressed":
      return { ...flags, starting: true };
    case "start-settled":
      return { ...flags, starting: false };
    case "docker-status":
      return event.status === "ready" ? { ...flags, starting: false } : flags;
    case "open":
      return { ...flags, open: true };
    case "close":
      return { ...flags, open: false };
  }
}

export function isBusy(flags: DiagnosisFlags, status: DockerStatus): boolean {
  return flags.starting || status === "loading";
}

export function hasProblem(flags: DiagnosisFlags, status: DockerStatus): boolean {
  return !flags.online || !flags.installed || status !== "ready";
}

// What the Docker-running row shows at its right.
export type RunningRemedy = "busy" | "passed" | "start-button";

export function runningRemedy(flags: DiagnosisFlags, status: DockerStatus): RunningRemedy {
  if (isBusy(flags, status)) return "busy";
  if (status === "ready") return "passed";
  return "start-button";
}

const GUIDES: Record<string, string> = {
  windows: "/desktop/setup/install/windows-install/",
  macos: "/desktop/setup/install/mac-install/",
  linux: "/desktop/setup/install/linux-install/",
};

// The installation guide for this platform, or none: only an https site
// is used.
export function installGuideUrl(platform: string, docsSite: string | undefined): string | null {
  const path = GUIDES[platform];
  if (!path || !docsSite) return null;
  let site: URL;
  try {
    site = new URL(docsSite);
  } catch {
    return null;
  }
  if (site.protocol !== "https:") return null;
  return new URL(path, site.origin).toString();
}
