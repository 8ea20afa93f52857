import { describe, expect, it } from "vitest";

import type { GpuInfo, SystemOverview } from "../../native/commands";
import { computerRows, cpuExtra, cpuRows, freeDiskValue, gpuExtra, ramExtra, ramTriple, ramValue } from "./computerRows";

const cpu = (name: string, frequency: number, usage: number) => ({ name, frequency, usage });
const gpu = (used_memory: number, total_memory: number, usage: number): GpuInfo => ({
  name: "NVIDIA GeForce RTX 4070",
  used_memory,
  total_memory,
  usage,
  is_nvidia: true,
});
const overview = (fields: Partial<SystemOverview>): SystemOverview => ({
  total_ram: 0,
  used_ram: 0,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: [],
  network_type: "ethernet",
  free_disk_space: 0,
  ...fields,
});
const titles = { operatingSystem: "Operating System", cpu: "CPU", gpu: "GPU", ram: "RAM", freeDisk: "Free Disk Space" };

describe("cpuRows", () => {
  it.each([
    ["3600 MHz at 25 %", [cpu("A", 3600, 25)], "0.90 GHz (25%)"],
    ["eight alike at 50 %", Array.from({ length: 8 }, () => cpu("A", 3600, 50)), "1.80 GHz (50%)"],
    ["usage averaged, no padding", [cpu("A", 3000, 7), cpu("A", 3000, 7.8)], "0.22 GHz (7%)"],
    ["idle", [cpu("A", 4200, 0)], "0.00 GHz (0%)"],
  ])("%s", (_, cpus, extra) => {
    const rows = cpuRows(cpus);
    expect(rows).toHaveLength(1);
    expect(cpuExtra(rows[0])).toBe(extra);
  });

  it("keeps one row per name in the order of first appearance", () => {
    const rows = cpuRows([cpu("B", 1000, 10), cpu("A", 2000, 20), cpu("B", 3000, 30)]);
    expect(rows.map((r) => [r.name, r.averageFrequency, r.averageUsage])).toEqual([
      ["B", 2000, 20],
      ["A", 2000, 20],
    ]);
    expect(rows[0].frequencyUsageInMHz).toBe(400);
    expect(rows[0].frequencyUsageInGHz).toBe(0.4);
  });

  it("has no rows without data and reads absent figures as 0", () => {
    expect(cpuRows(undefined)).toEqual([]);
    const [row] = cpuRows([{ name: "A" } as never]);
    expect(cpuExtra(row)).toBe("0.00 GHz (0%)");
  });
});

describe("gpuExtra", () => {
  it.each([
    [2048, 8192, 7.4, "2/8 GB (07%)"],
    [1003.52, 7680, 100, "0.98/7.5 GB (100%)"],
    [0, 24564, 0, "0/23.99 GB (00%)"],
    [512, 4096, 99.6, "0.5/4 GB (100%)"],
  ])("used %s of %s MiB at %s %%", (used, total, usage, text) => {
    expect(gpuExtra(gpu(used, total, usage))).toBe(text);
  });
});

describe("RAM and disk", () => {
  it("shows 0.0/0.0 GB and 00% before any data, never NaN", () => {
    const ram = ramTriple(undefined);
    expect(ram.percent).toBe(0);
    expect(ramValue(ram)).toBe("0.0/0.0 GB");
    expect(ramExtra(ram)).toBe("00%");
    expect(freeDiskValue(undefined)).toBe("0.0 GB");
  });

  it("guards a total of zero reported by the machine", () => {
    expect(ramExtra(ramTriple(overview({ used_ram: 100, total_ram: 0 })))).toBe("00%");
  });

  it.each([
    [16281.6, 32563.2, "15.9/31.8 GB", "50%"],
    [512, 16384, "0.5/16.0 GB", "03%"],
    [16384, 16384, "16.0/16.0 GB", "100%"],
  ])("used %s of %s MiB", (used_ram, total_ram, value, extra) => {
    const ram = ramTriple(overview({ used_ram, total_ram }));
    expect(ramValue(ram)).toBe(value);
    expect(ramExtra(ram)).toBe(extra);
  });

  it("writes the free disk with one decimal", () => {
    expect(freeDiskValue(overview({ free_disk_space: 512000 }))).toBe("500.0 GB");
  });
});

describe("computerRows", () => {
  it("orders system, processors, adapters, memory and disk", () => {
    const facts = overview({ cpu_info: [cpu("A", 3600, 25)], used_ram: 1024, total_ram: 4096, free_disk_space: 2048 });
    const rows = computerRows(facts, cpuRows(facts.cpu_info), [gpu(1024, 2048, 3)], titles);
    expect(rows.map((r) => [r.title, r.value, r.extraInfo])).toEqual([
      ["Operating System", "Linux", ""],
      ["CPU", "A", "0.90 GHz (25%)"],
      ["GPU", "NVIDIA GeForce RTX 4070", "1/2 GB (03%)"],
      ["RAM", "1.0/4.0 GB", "25%"],
      ["Free Disk Space", "2.0 GB", ""],
    ]);
  });

  it("before any data shows an empty system name, no processor or adapter row", () => {
    const rows = computerRows(undefined, [], undefined, titles);
    expect(rows.map((r) => [r.value, r.extraInfo])).toEqual([
      ["", ""],
      ["0.0/0.0 GB", "00%"],
      ["0.0 GB", ""],
    ]);
  });
});
