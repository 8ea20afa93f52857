// Whether this computer meets a model's minimum requirements (all in MiB).
import type { GpuInfo, SystemOverview } from "../native/commands";
import type { ModelRecord } from "../state/modelStore";

export interface RequirementCheck {
  requiredVram: number;
  requiredRam: number;
  requiredDiskSpace: number;
  missingVram: number;
  missingRam: number;
  missingDiskSpace: number;
  isSatisfied: boolean;
  systemOverview?: SystemOverview;
  gpusInfo?: GpuInfo[];
}

const unknownFacts: RequirementCheck = {
  requiredVram: 0,
  requiredRam: 0,
  requiredDiskSpace: 0,
  missingVram: 0,
  missingRam: 0,
  missingDiskSpace: 0,
  isSatisfied: true,
};

const amount = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// `gpus` is the filtered list of the screens. Until the facts have been read
// once, a model counts as meeting its requirements.
export function checkRequirements(
  model: Pick<ModelRecord, "config"> | undefined,
  overview: SystemOverview | undefined,
  gpus: GpuInfo[] | undefined,
): RequirementCheck {
  if (!model || !overview || !gpus) return unknownFacts;
  const requiredVram = amount(model.config?.gpu?.vram?.total);
  const requiredRam = amount(model.config?.ram?.total);
  const requiredDiskSpace = amount(model.config?.disk?.total);
  const vram = gpus.find((gpu) => gpu.total_memory !== 0)?.total_memory ?? 0;
  const vramGap = requiredVram - amount(vram);
  const ramGap = requiredRam - amount(overview.total_ram);
  const diskGap = requiredDiskSpace - amount(overview.free_disk_space);
  return {
    requiredVram,
    requiredRam,
    requiredDiskSpace,
    missingVram: Math.max(vramGap, 0),
    missingRam: Math.max(ramGap, 0),
    missingDiskSpace: Math.max(diskGap, 0),
    isSatisfied: vramGap <= 0 && ramGap <= 0 && diskGap <= 0,
    systemOverview: overview,
    gpusInfo: gpus,
  };
}
