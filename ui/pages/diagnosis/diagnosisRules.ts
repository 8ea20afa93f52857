// Why the computer cannot take jobs: three checks in a fixed order, and the
// flags behind them.
import type { DockerStatus } from "../../jobs/jobLoopStatus";
import type { EngineProblem } from "../../native/commands";

export interface DiagnosisFlags {
  online: boolean;
  installed: boolean;
  starting: boolean;
  open: boolean;
  // Why the engine does not answer, while Docker's state is "error" and the
  // native side has told.
  engineProblem: EngineProblem | null;
}

export type DiagnosisEvent =
  | { type: "online"; value: boolean }
  | { type: "installed"; value: boolean }
  | { type: "engine-problem"; value: EngineProblem | null }
  | { type: "start-pressed" }
  // 5 s after a start that succeeded.
  | { type: "start-settled" }
  | { type: "docker-status"; status: DockerStatus }
  | { type: "open" }
  | { type: "close" };

export function initialFlags(online: boolean): DiagnosisFlags {
  return { online, installed: false, starting: false, open: false, engineProblem: null };
}

export function nextFlags(flags: DiagnosisFlags, event: DiagnosisEvent): DiagnosisFlags {
  switch (event.type) {
    case "online":
      return { ...flags, online: event.value };
    case "installed":
      return { ...flags, installed: event.value };
    case "engine-problem":
      return { ...flags, engineProblem: event.value };
    case "start-pressed":
      return { ...flags, starting: true };
    case "start-settled":
      return { ...flags, starting: false };
    case "docker-status":
      if (event.status === "ready") return { ...flags, starting: false, engineProblem: null };
      return event.status === "error" ? flags : { ...flags, engineProblem: null };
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

// What the Docker-running row shows at its right: nothing where no start
// can help (the engine runs and refuses this user).
export type RunningRemedy = "busy" | "passed" | "start-button" | "none";

export function runningRemedy(flags: DiagnosisFlags, status: DockerStatus): RunningRemedy {
  if (isBusy(flags, status)) return "busy";
  if (status === "ready") return "passed";
  if (flags.engineProblem?.cause === "access-denied") return "none";
  return "start-button";
}

export interface RowText {
  key: string;
  values?: Record<string, string>;
}

// What the socket and the folders on its way allow, as the way to get
// access: a denial without its name reads as one the modes do not explain.
function accessHint(problem: EngineProblem): RowText {
  if (problem.denial === "group" && problem.group) {
    return { key: "diagnosis.label.docker_access_denied_description", values: { group: problem.group } };
  }
  if (problem.denial === "owner" && problem.owner) {
    return { key: "diagnosis.label.docker_access_denied_owner_description", values: { owner: problem.owner } };
  }
  if (problem.denial === "folder" && problem.folder) {
    return { key: "diagnosis.label.docker_access_denied_folder_description", values: { folder: problem.folder } };
  }
  return { key: "diagnosis.label.docker_access_denied_other_description" };
}

// The Docker-running row's text, and below it the way to get access when
// the engine refuses this user.
export function runningText(flags: DiagnosisFlags, status: DockerStatus): { text: RowText; hint: RowText | null } {
  if (status === "ready") return { text: { key: "diagnosis.label.docker_is_running" }, hint: null };
  const problem = status === "error" ? flags.engineProblem : null;
  switch (problem?.cause) {
    case "access-denied":
      return {
        text: { key: "diagnosis.label.docker_access_denied", values: { address: problem.address } },
        hint: accessHint(problem),
      };
    case "unreachable":
      return { text: { key: "diagnosis.label.docker_unreachable", values: { address: problem.address } }, hint: null };
    default:
      return { text: { key: "diagnosis.label.docker_not_started" }, hint: null };
  }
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
