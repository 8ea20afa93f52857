import { describe, expect, it } from "vitest";

import type { GpuInfo } from "../native/commands";
import { filterGpus } from "./gpuFilters";

const gpu = (name: string, total_memory: number, usage = 0): GpuInfo => ({
  name,
  total_memory,
  used_memory: 0,
  usage,
  is_nvidia: name.includes("NVIDIA"),
});

describe("filterGpus", () => {
  it("drops adapters without memory, UHD graphics and repeated names, keeping the native order", () => {
    const list = [
      gpu("Basic Display", 0),
      gpu("Intel(R) UHD Graphics 770", 128),
      gpu("NVIDIA GeForce RTX 4090", 24564, 1),
      gpu("NVIDIA GeForce RTX 4090", 24564, 2),
      gpu("AMD Radeon", 8192),
    ];
    expect(filterGpus(list)).toEqual([list[2], list[4]]);
  });

  it("matches UHD case-sensitively", () => {
    expect(filterGpus([gpu("uhd lookalike", 512)])).toHaveLength(1);
  });
});
