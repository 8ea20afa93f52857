// What the model screens tell analytics and the crash reports. Each event
// has one function here; until the page's analytics and reports are wired,
// they do nothing.
import type { ModelRecord } from "../state/modelStore";
import type { RequirementCheck } from "./requirements";

// Category "Model Manager", action "Install Model", label the model's name;
// a non-interaction event sent over "xhr".
export function sendInstallModelEvent(_model: ModelRecord): void {}

// Category "Model Manager", action "Uninstall Model", label the model's
// name; sent at the press, before the question.
export function sendUninstallModelEvent(_model: ModelRecord): void {}

// The crash-report scope of one installation: opened at the click, then
// closed with its outcome.
export interface InstallReport {
  succeeded: () => void;
  failed: (error: unknown) => void;
}

export function openInstallReport(_model: ModelRecord, _facts: RequirementCheck): InstallReport {
  return { succeeded: () => {}, failed: () => {} };
}
