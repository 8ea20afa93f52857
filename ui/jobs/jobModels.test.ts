import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { getConfigModels } from "../api/configModels";
import type { ModelRecord } from "../models/modelRecord";
import { disableGpuFor, jobModelOf } from "./jobModels";

const reply = vi.hoisted(() => ({ items: [] as unknown[] }));
vi.mock("../api/client", () => ({ post: async () => ({ data: { items: reply.items } }) }));

const item = (config: unknown) => ({ id: "m", dockerName: "zeva/m:1", name: "M", config });

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("the GPU need of a listed model", () => {
  it.each([
    ["no GPU requirement", { ram: { total: 1 } }],
    ["an unusable GPU requirement", { gpu: { vram: { total: null } } }],
  ])("the job of an installed model with %s is refused, not run without the GPU", async (_, config) => {
    reply.items = [item(config)];
    const [model] = await getConfigModels();
    const installed = { ...model, localImage: { Id: "1", RepoTags: ["zeva/m:1"] }, isEnabled: true } as unknown as ModelRecord;
    expect(() => disableGpuFor([jobModelOf(installed)], "zeva/m:1")).toThrow("states no GPU requirement");
  });
});
