// Which display adapters the screens show: adapters with memory of their
// own, no integrated "UHD" graphics, one entry per name.
import type { GpuInfo } from "../native/commands";

export function filterGpus(gpus: GpuInfo[]): GpuInfo[] {
  const seen = new Set<string>();
  return gpus
    .filter((gpu) => gpu.total_memory > 0)
    .filter((gpu) => !gpu.name.includes("UHD"))
    .filter((gpu) => {
      if (seen.has(gpu.name)) return false;
      seen.add(gpu.name);
      return true;
    });
}
