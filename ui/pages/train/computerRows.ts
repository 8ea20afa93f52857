// The computer panel's rows, derived from the native system facts. Memory and
// disk arrive in MiB and are shown in GB; frequencies arrive in MHz.
import { roundFloat } from "../../components/formatters";
import type { CpuInfo, GpuInfo, SystemOverview } from "../../native/commands";

export interface CpuRow {
  name: string;
  averageFrequency: number;
  averageUsage: number;
  frequencyUsageInMHz: number;
  frequencyUsageInGHz: number;
}

export interface ComputerRow {
  key: string;
  title: string;
  value: string;
  extraInfo: string;
}

// A fact the native side left out or could not read counts as 0, so no row
// ever shows NaN.
function figure(value: number | null | undefined): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

const padTwo = (value: number) => Math.round(value).toFixed(0).padStart(2, "0");

// One row per processor name, in the order each name first occurs.
export function cpuRows(cpus: CpuInfo[] | null | undefined): CpuRow[] {
  const groups = new Map<string, { totalFrequency: number; totalUsage: number; count: number }>();
  for (const cpu of cpus ?? []) {
    const group = groups.get(cpu.name) ?? { totalFrequency: 0, totalUsage: 0, count: 0 };
    group.totalFrequency += figure(cpu.frequency);
    group.totalUsage += figure(cpu.usage);
    group.count += 1;
    groups.set(cpu.name, group);
  }
  return [...groups].map(([name, group]) => {
    const averageFrequency = group.totalFrequency / group.count;
    const averageUsage = group.totalUsage / group.count;
    const frequencyUsageInMHz = roundFloat((averageFrequency * averageUsage) / 100);
    return {
      name,
      averageFrequency,
      averageUsage,
      frequencyUsageInMHz,
      frequencyUsageInGHz: roundFloat(frequencyUsageInMHz / 1000),
    };
  });
}

// "0.90 GHz (25%)": the frequency in use, not the clock.
export function cpuExtra(row: CpuRow): string {
  return `${row.frequencyUsageInGHz.toFixed(2)} GHz (${Math.round(row.averageUsage).toFixed(0)}%)`;
}

// "0.98/7.5 GB (07%)".
export function gpuExtra(gpu: GpuInfo): string {
  const used = roundFloat(figure(gpu.used_memory) / 1024);
  const total = roundFloat(figure(gpu.total_memory) / 1024);
  return `${used}/${total} GB (${padTwo(figure(gpu.usage))}%)`;
}

export interface RamTriple {
  used: number;
  total: number;
  percent: number;
}

// Before any data, and for a machine that reports no memory, the percent is
// 0 rather than 0/0.
export function ramTriple(overview: SystemOverview | undefined): RamTriple {
  const used = roundFloat(figure(overview?.used_ram) / 1024);
  const total = roundFloat(figure(overview?.total_ram) / 1024);
  const percent = total > 0 ? roundFloat((used / total) * 100) : 0;
  return { used, total, percent };
}

export function ramValue(ram: RamTriple): string {
  return `${ram.used.toFixed(1)}/${ram.total.toFixed(1)} GB`;
}

export function ramExtra(ram: RamTriple): string {
  return `${padTwo(ram.percent)}%`;
}

export function freeDiskValue(overview: SystemOverview | undefined): string {
  return `${roundFloat(figure(overview?.free_disk_space) / 1024).toFixed(1)} GB`;
}

export interface RowTitles {
  operatingSystem: string;
  cpu: string;
  gpu: string;
  ram: string;
  freeDisk: string;
}

// Every row of the panel, in the order shown.
export function computerRows(
  overview: SystemOverview | undefined,
  cpus: CpuRow[],
  gpus: GpuInfo[] | undefined,
  titles: RowTitles,
): ComputerRow[] {
  const ram = ramTriple(overview);
  return [
    { key: "os", title: titles.operatingSystem, value: overview?.system_name ?? "", extraInfo: "" },
    ...cpus.map((row) => ({ key: `cpu:${row.name}`, title: titles.cpu, value: row.name, extraInfo: cpuExtra(row) })),
    ...(gpus ?? []).map((gpu) => ({ key: `gpu:${gpu.name}`, title: titles.gpu, value: gpu.name, extraInfo: gpuExtra(gpu) })),
    { key: "ram", title: titles.ram, value: ramValue(ram), extraInfo: ramExtra(ram) },
    { key: "disk", title: titles.freeDisk, value: freeDiskValue(overview), extraInfo: "" },
  ];
}
