// What the job loop needs to know of the installed models.
import { useMemo } from "react";

import { useListModel } from "../models/listModel";
import type { ModelRecord } from "../models/modelRecord";
import { useCatalogueButProgress, useModelStore } from "../models/modelStore";

// A model as the job loop reads it.
export interface JobModel {
  id: string;
  type: string;
  dockerName: string;
  hasLocalImage: boolean;
  isEnabled: boolean;
  isOutOfDate: boolean;
  isDiscontinued: boolean;
  // The model's minimum video memory; undefined when its record has none.
  vramTotal: number | undefined;
}

export function jobModelOf(record: ModelRecord): JobModel {
  return {
    id: record.id,
    type: record.type,
    dockerName: record.dockerName,
    hasLocalImage: record.localImage !== undefined && record.localImage !== null,
    isEnabled: record.isEnabled,
    isOutOfDate: record.isOutOfDate,
    isDiscontinued: record.isDiscontinued,
    vramTotal: typeof record.config?.gpu?.vram?.total === "number" ? record.config.gpu.vram.total : undefined,
  };
}

let source: () => JobModel[] = () => useModelStore.getState().allModels.map(jobModelOf);

export function setJobModelSource(read: () => JobModel[]): void {
  source = read;
}

export const jobModels = (): JobModel[] => source();

const switchedOn = (m: JobModel) => m.hasLocalImage && m.isEnabled && !m.isOutOfDate && !m.isDiscontinued;

// The types of the switched-on installed models, in order, repeats kept.
export function enabledModelTypes(models: JobModel[]): string[] {
  return models.filter(switchedOn).map((m) => m.type);
}

export function isDefaultModelReady(models: JobModel[], defaultModelId: string): boolean {
  const model = models.find((m) => m.id === defaultModelId);
  return model !== undefined && switchedOn(model);
}

// A job runs without the GPU exactly when the installed model of its image
// needs no video memory. Throws when that model's record has no GPU need.
export function disableGpuFor(models: JobModel[], image: string): boolean {
  const model = models.find((m) => m.hasLocalImage && m.dockerName === image);
  if (!model) return false;
  if (model.vramTotal === undefined) throw `The model of ${image} states no GPU requirement`;
  return model.vramTotal === 0;
}

// The models and whether the model list has loaded; observing the list
// keeps it loaded and fresh on every signed-in page.
export function useJobModels(): { models: JobModel[]; listLoaded: boolean } {
  const records = useCatalogueButProgress();
  const list = useListModel();
  const models = useMemo(() => records.map(jobModelOf), [records]);
  return { models, listLoaded: list.isSuccess };
}
