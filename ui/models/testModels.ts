// Small builders of catalogue records and local images for the model tests.
import type { NetworkModel } from "../api/configModels";
import type { ImageSummary } from "../native/commands";
import type { ModelRecord } from "./modelRecord";

export function networkModel(id: string, dockerName: string, extra: Partial<NetworkModel> = {}): NetworkModel {
  return {
    id,
    name: `Model ${id}`,
    dockerName,
    type: `TYPE_${id}`,
    description: `About ${id}`,
    icon: "",
    topics: "",
    updatedAt: "2026-12-01T09:00:00.000Z",
    totalDownload: 10,
    estimate: { secondPerJob: { from: 1, to: 2 }, zevaPerJob: { from: 0.5, to: 1 } },
    config: { gpu: { vram: { total: 0 } }, ram: { total: 1024 }, disk: { total: 512 }, cpu: { model: "any" } },
    ...extra,
  };
}

export function record(id: string, dockerName: string, extra: Partial<ModelRecord> = {}): ModelRecord {
  return {
    ...networkModel(id, dockerName),
    prevDockerName: null,
    isDownloading: false,
    downloadInfo: [],
    isEnabled: true,
    isOutOfDate: false,
    isDiscontinued: false,
    ...extra,
  };
}

export const image = (id: string, ...tags: string[]): ImageSummary => ({ Id: id, RepoTags: tags });
