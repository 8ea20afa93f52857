// The network's list of AI models.
import { z } from "zod";

import { post } from "./client";

// Minimum requirements of a model; sizes in MiB. Each stays absent when the
// network's record does not state it.
export interface ModelConfig {
  gpu?: { vram?: { total?: number } };
  ram?: { total?: number };
  disk?: { total?: number };
  cpu?: { model?: string };
  [key: string]: unknown;
}

export interface ModelRange {
  from?: number;
  to?: number;
}

// The fields of a model as the network lists it; fields the page does not
// read travel with the record.
export interface NetworkModel {
  id: string;
  name: string;
  dockerName: string;
  type: string;
  description: string;
  icon: string;
  topics: string;
  updatedAt: string;
  totalDownload: number;
  estimate: { secondPerJob?: ModelRange; zevaPerJob?: ModelRange };
  config?: ModelConfig;
  [key: string]: unknown;
}

const range = z.looseObject({ from: z.number().optional().catch(undefined), to: z.number().optional().catch(undefined) });
const text = z.string().catch("");

// One model; fields the page does not read are kept as they come. The
// requirements are read apart, by `readConfig`.
const networkModel = z.looseObject({
  id: z.string().min(1),
  dockerName: z.string().min(1),
  name: text,
  type: text,
  description: text,
  icon: text,
  topics: text,
  updatedAt: text,
  totalDownload: z.number().catch(0),
  estimate: z
    .looseObject({ secondPerJob: range.optional().catch(undefined), zevaPerJob: range.optional().catch(undefined) })
    .catch({}),
  config: z.unknown().optional(),
});

const reply = z.object({ items: z.array(z.unknown()) });

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isSize = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

// The model's requirements as they came: an absent requirement stays
// absent (the screens and the job loop decide what that means); a
// requirement that is there but unusable is named in `faults` and left out,
// never read as 0.
export function readConfig(config: unknown): { config: ModelConfig | undefined; faults: string[] } {
  if (config === undefined || config === null) return { config: undefined, faults: [] };
  if (!isObject(config)) return { config: undefined, faults: ["config"] };
  const faults: string[] = [];
  const out: ModelConfig = { ...config };
  const size = (key: "ram" | "disk") => {
    const part = config[key];
    if (part === undefined) return;
    if (isObject(part) && (part.total === undefined || isSize(part.total))) out[key] = part;
    else {
      faults.push(`${key}.total`);
      delete out[key];
    }
  };
  const gpu = config.gpu;
  if (gpu !== undefined) {
    const vram = isObject(gpu) ? gpu.vram : undefined;
    if (isObject(gpu) && (vram === undefined || (isObject(vram) && (vram.total === undefined || isSize(vram.total))))) {
      out.gpu = gpu;
    } else {
      faults.push("gpu.vram.total");
      delete out.gpu;
    }
  }
  size("ram");
  size("disk");
  const cpu = config.cpu;
  if (cpu !== undefined && !(isObject(cpu) && (cpu.model === undefined || typeof cpu.model === "string"))) {
    faults.push("cpu.model");
    delete out.cpu;
  }
  return { config: out, faults };
}

// A reply without a list fails; an item without an id or an image
// reference is left out (and logged) rather than failing the whole list.
export async function getConfigModels(): Promise<NetworkModel[]> {
  const answer = await post<unknown>("/api/v5/prompt-app/config-models", {});
  const { items } = reply.parse(answer.data);
  const models: NetworkModel[] = [];
  for (const item of items) {
    const parsed = networkModel.safeParse(item);
    if (!parsed.success) {
      console.error("A model of the network's list is unusable", item);
      continue;
    }
    const { config, faults } = readConfig(parsed.data.config);
    if (faults.length > 0) console.error(`The model ${parsed.data.id} states unusable requirements (${faults.join(", ")})`, item);
    const model = { ...parsed.data } as NetworkModel;
    if (config === undefined) delete model.config;
    else model.config = config;
    models.push(model);
  }
  return models;
}
