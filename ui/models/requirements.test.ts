import { describe, expect, it } from "vitest";

import type { GpuInfo, SystemOverview } from "../native/commands";
import { checkRequirements } from "./requirements";
import { networkModel } from "./testModels";

const overview = (ram: number, disk: number): SystemOverview => ({
  total_ram: ram,
  used_ram: 0,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: [],
  network_type: "",
  free_disk_space: disk,
});
const gpu = (memory: number): GpuInfo => ({
  name: `GPU ${memory}`,
  total_memory: memory,
  used_memory: 0,
  usage: 0,
  is_nvidia: true,
});
const needs = (vram: number, ram: number, disk: number) =>
  networkModel("a", "a:1", {
    config: { gpu: { vram: { total: vram } }, ram: { total: ram }, disk: { total: disk }, cpu: { model: "x" } },
  });

describe("checkRequirements", () => {
  it.each<[string, [number, number, number], SystemOverview, GpuInfo[], [number, number, number], boolean]>([
    ["everything there", [4096, 8192, 1024], overview(16384, 50000), [gpu(8192)], [0, 0, 0], true],
    ["no GPU needed and none present", [0, 1024, 512], overview(2048, 1024), [], [0, 0, 0], true],
    ["GPU needed, none present", [4096, 1024, 512], overview(2048, 1024), [], [4096, 0, 0], false],
    ["the first GPU with memory counts", [4096, 0, 0], overview(0, 0), [gpu(0), gpu(2048), gpu(8192)], [2048, 0, 0], false],
    ["memory and disk missing", [0, 8192, 2048], overview(4096, 1024), [], [0, 4096, 1024], false],
    ["exactly enough", [0, 4096, 1024], overview(4096, 1024), [], [0, 0, 0], true],
  ])("%s", (_, [vram, ram, disk], facts, gpus, [mv, mr, md], satisfied) => {
    const check = checkRequirements(needs(vram, ram, disk), facts, gpus);
    expect(check).toMatchObject({ requiredVram: vram, requiredRam: ram, requiredDiskSpace: disk });
    expect([check.missingVram, check.missingRam, check.missingDiskSpace]).toEqual([mv, mr, md]);
    expect(check.isSatisfied).toBe(satisfied);
  });

  it.each<[string, Record<string, unknown>, [number | undefined, number | undefined, number | undefined]]>([
    ["no GPU requirement", { ram: { total: 1024 }, disk: { total: 512 } }, [undefined, 1024, 512]],
    ["no memory requirement", { gpu: { vram: { total: 0 } }, disk: { total: 512 } }, [0, undefined, 512]],
    ["no disk requirement", { gpu: { vram: { total: 0 } }, ram: { total: 1024 } }, [0, 1024, undefined]],
    ["a GPU without its memory", { gpu: {}, ram: { total: 1024 }, disk: { total: 512 } }, [undefined, 1024, 512]],
    ["no requirements at all", {}, [undefined, undefined, undefined]],
  ])("a requirement the record does not state is not met: %s", (_, config, [vram, ram, disk]) => {
    const check = checkRequirements(networkModel("a", "a:1", { config }), overview(1e9, 1e9), [gpu(1e9)]);
    expect(check).toMatchObject({ requiredVram: vram, requiredRam: ram, requiredDiskSpace: disk, isSatisfied: false });
    expect([check.missingVram, check.missingRam, check.missingDiskSpace]).toEqual([0, 0, 0]);
  });

  it("counts as satisfied, all zero, until the facts are known", () => {
    for (const check of [
      checkRequirements(needs(1e9, 1e9, 1e9), undefined, []),
      checkRequirements(needs(1e9, 1e9, 1e9), overview(1, 1), undefined),
      checkRequirements(undefined, overview(1, 1), []),
    ]) {
      expect(check).toEqual({
        requiredVram: 0,
        requiredRam: 0,
        requiredDiskSpace: 0,
        missingVram: 0,
        missingRam: 0,
        missingDiskSpace: 0,
        isSatisfied: true,
      });
    }
  });
});
