// What the model screens tell analytics and the crash reports.
import { sendEvent } from "../reports/analytics";
import { openInstallReport as openReport } from "../reports/installReport";
import { installModelEvent, uninstallModelEvent } from "../reports/modelAnalytics";
import { forkScope } from "../reports/reportClient";
import type { ModelRecord } from "./modelRecord";
import type { RequirementCheck } from "./requirements";

// Category "Model Manager", action "Install Model", label the model's name;
// a non-interaction event sent over "xhr".
export function sendInstallModelEvent(model: ModelRecord): void {
  sendEvent(installModelEvent(model.name));
}

// Category "Model Manager", action "Uninstall Model", label the model's
// name; sent at the press, before the question.
export function sendUninstallModelEvent(model: ModelRecord): void {
  sendEvent(uninstallModelEvent(model.name));
}

// The crash-report scope of one installation: opened at the click, then
// closed with its outcome.
export interface InstallReport {
  succeeded: () => void;
  failed: (error: unknown) => void;
}

export function openInstallReport(model: ModelRecord, facts: RequirementCheck): InstallReport {
  const known = { systemInfo: facts.systemOverview, gpusInfo: facts.gpusInfo };
  const report = openReport(forkScope(), model, known);
  return { succeeded: report.succeeded, failed: (error) => report.failed(error, known) };
}
