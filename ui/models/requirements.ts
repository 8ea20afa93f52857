// Whether this computer meets a model's minimum requirements (all in MiB).
import type { GpuInfo, SystemOverview } from "../native/commands";
import type { ModelRecord } from "./modelRecord";

export interface RequirementCheck {
  // Undefined when the model's record states no such requirement.
  requiredVram: number | undefined;
  requiredRam: number | undefined;
  requiredDiskSpace: number | undefined;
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
const stated = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : undefined);

// What lacks of one requirement; a requirement the record does not state
// cannot be shown to be met, so it counts as lacking (by an unknown amount,
// kept at 0 so that no NaN reaches a screen).
function gap(required: number | undefined, available: number): { missing: number; met: boolean } {
  if (required === undefined) return { missing: 0, met: false };
  const difference = required - available;
  return { missing: Math.max(difference, 0), met: difference <= 0 };
}

// `gpus` is the filtered list of the screens. Until the facts have been read
// once, a model counts as meeting its requirements.
export function checkRequirements(
  model: Pick<ModelRecord, "config"> | undefined,
  overview: SystemOverview | undefined,
  gpus: GpuInfo[] | undefined,
): RequirementCheck {
  if (!model || !overview || !gpus) return unknownFacts;
  const requiredVram = stated(model.config?.gpu?.vram?.total);
  const requiredRam = stated(model.config?.ram?.total);
  const requiredDiskSpace = stated(model.config?.disk?.total);
  const vram = gap(requiredVram, amount(gpus.find((gpu) => gpu.total_memory !== 0)?.total_memory ?? 0));
  const ram = gap(requiredRam, amount(overview.total_ram));
  const disk = gap(requiredDiskSpace, amount(overview.free_disk_space));
  return {
    requiredVram,
    requiredRam,
    requiredDiskSpace,
    missingVram: vram.missing,
    missingRam: ram.missing,
    missingDiskSpace: disk.missing,
    isSatisfied: vram.met && ram.met && disk.met,
    systemOverview: overview,
    gpusInfo: gpus,
  };
}
