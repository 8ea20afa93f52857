// The state of a catalogue record and the lists built from it.
import type { ModelRecord } from "./modelRecord";

export type ModelStateName = "discontinued" | "out_of_date" | "installed" | "not_installed";

// Tested in this order: a withdrawn model with its image still on the disk,
// an older version installed, the current one installed, nothing installed.
export function modelState(model: ModelRecord): ModelStateName {
  if (model.isDiscontinued) return "discontinued";
  if (model.isOutOfDate) return "out_of_date";
  if (model.localImage) return "installed";
  return "not_installed";
}

export interface FilteredModels {
  notInstalledModels: ModelRecord[];
  installedModels: ModelRecord[];
  outOfDateModels: ModelRecord[];
  discontinuedModels: ModelRecord[];
}

export function filterModels(models: ModelRecord[]): FilteredModels {
  const lists: FilteredModels = { notInstalledModels: [], installedModels: [], outOfDateModels: [], discontinuedModels: [] };
  const listOf: Record<ModelStateName, ModelRecord[]> = {
    discontinued: lists.discontinuedModels,
    out_of_date: lists.outOfDateModels,
    installed: lists.installedModels,
    not_installed: lists.notInstalledModels,
  };
  for (const model of models) listOf[modelState(model)].push(model);
  return lists;
}

// The job types of the current installed models (switched on only, when
// asked), in list order with repeats.
export function installedModelTypes(models: ModelRecord[], onlyEnabled: boolean): string[] {
  return models
    .filter((m) => m.localImage && !m.isDiscontinued && !m.isOutOfDate && (!onlyEnabled || m.isEnabled))
    .map((m) => m.type);
}

// A model whose topics name it "comingsoon" cannot be installed yet.
export const isComingSoon = (model: Pick<ModelRecord, "topics">) => (model.topics ?? "").toLowerCase().includes("comingsoon");
