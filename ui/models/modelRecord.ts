// A record of the model catalogue: a model of the network's list joined with
// what this computer holds of it.
import type { NetworkModel } from "../api/configModels";
import type { ImageSummary } from "../native/commands";
import type { ImagePullProgress } from "../native/pullProgress";

export interface DownloadInfoItem extends ImagePullProgress {
  downloadedSize?: number;
  totalSize?: number;
}

export interface ModelRecord extends NetworkModel {
  localImage?: ImageSummary;
  prevDockerName: string | null;
  isDownloading: boolean;
  downloadInfo: DownloadInfoItem[];
  isEnabled: boolean;
  isOutOfDate: boolean;
  isDiscontinued: boolean;
  // The reason of the last failed pull, shown on the card until the next
  // pull starts; never stored.
  downloadError?: string;
}
