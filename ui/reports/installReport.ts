// The crash reports of one model installation: opened at the click, closed
// with the outcome of the pull.
import type { Scope } from "@sentry/react";

export interface ReportedModel {
  id: string;
  name: string;
  dockerName: string;
  prevDockerName: string | null;
  isOutOfDate: boolean;
  isDiscontinued: boolean;
}

export function modelTags(model: ReportedModel): Record<string, string> {
  return {
    model_id: model.id,
    model_name: model.name,
    model_docker_name: model.dockerName,
    model_prev_docker_name: String(model.prevDockerName),
    model_is_out_of_date: String(model.isOutOfDate),
    model_is_discontinued: String(model.isDiscontinued),
  };
}

// Installations group by kind (an update of an out-of-date model or a first
// install), model and image.
export function installKey(model: ReportedModel): string[] {
  return [model.isOutOfDate ? "update" : "install", model.id, model.dockerName];
}

export interface InstallFacts {
  systemInfo: unknown;
  gpusInfo: unknown;
}

export interface InstallReport {
  succeeded: () => void;
  failed: (error: unknown, facts: InstallFacts) => void;
}

export function openInstallReport(scope: Scope, model: ReportedModel, facts: InstallFacts): InstallReport {
  scope.setTags(modelTags(model));
  scope.setFingerprint(installKey(model));
  scope.setLevel("info");
  scope.setTransactionName("Install Model");
  scope.setExtras({ model, system_info: facts.systemInfo ?? null, gpus_info: facts.gpusInfo ?? null });
  return {
    succeeded: () => void scope.captureMessage("Model installed successfully", "info"),
    failed: (error, latest) => {
      scope.setLevel("error");
      scope.setExtras({ error, system_info: latest.systemInfo ?? null, gpus_info: latest.gpusInfo ?? null });
      scope.captureException(error);
    },
  };
}
