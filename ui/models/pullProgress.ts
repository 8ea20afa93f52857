// Pull progress: the items of a running pull recorded on their records, and
// what the install control shows from them.
import type { ImagePullProgress } from "../native/pullProgress";
import type { DownloadInfoItem, ModelRecord } from "./modelRecord";
import { tagPart } from "./reference";

function overlay(old: DownloadInfoItem | undefined, item: ImagePullProgress): DownloadInfoItem {
  const next: DownloadInfoItem = { ...old, ...item };
  if (item.progressDetail) {
    const { current, total } = item.progressDetail;
    next.downloadedSize = current ? current : old?.downloadedSize;
    next.totalSize = total ? total : old?.totalSize;
  }
  return next;
}

// Records one item on every record of its image, one entry per item id.
// Answers the same list when no record has that image.
export function recordPullProgress(models: ModelRecord[], item: ImagePullProgress): ModelRecord[] {
  if (!models.some((m) => m.dockerName === item.imageName)) return models;
  return models.map((model) => {
    if (model.dockerName !== item.imageName) return model;
    const info = model.downloadInfo ?? [];
    const at = info.findIndex((entry) => entry.id === item.id);
    const entry = overlay(at >= 0 ? info[at] : undefined, item);
    const downloadInfo = at >= 0 ? info.map((e, i) => (i === at ? entry : e)) : [...info, entry];
    return { ...model, downloadInfo };
  });
}

const FINISHED_LAYER = new Set(["Download complete", "Already exists", "Pull complete", "Extracting"]);

// A layer's entry: a 12-character id that is not the tag being pulled (the
// first item of a pull carries the tag as its id).
function isLayerEntry(entry: DownloadInfoItem, tag: string | null): boolean {
  return typeof entry.id === "string" && entry.id.length === 12 && entry.id !== tag;
}

export interface DownloadProgress {
  downloaded: number;
  total: number;
  percent: number;
}

// Bytes over every entry of the pull; 0 % while nothing is known.
export function downloadProgress(model: Pick<ModelRecord, "downloadInfo">): DownloadProgress {
  let downloaded = 0;
  let total = 0;
  for (const entry of model.downloadInfo ?? []) {
    downloaded += entry.downloadedSize ?? 0;
    total += entry.totalSize ?? 0;
  }
  if (total === 0) return { downloaded: 0, total: 0, percent: 0 };
  return { downloaded, total, percent: (downloaded / total) * 100 };
}

export type InstallState = "installing" | "downloading" | "update" | "install";

// Installing once every layer is down (unpacking), downloading while the
// pull runs, else the offer to update or to install.
export function installState(model: ModelRecord): InstallState {
  const tag = tagPart(model.dockerName);
  const layers = (model.downloadInfo ?? []).filter((e) => isLayerEntry(e, tag));
  if (layers.length > 0 && layers.every((e) => e.status !== undefined && FINISHED_LAYER.has(e.status))) return "installing";
  if (model.isDownloading) return "downloading";
  return model.isOutOfDate ? "update" : "install";
}
