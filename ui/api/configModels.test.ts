import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { getConfigModels } from "./configModels";

const reply = vi.hoisted(() => ({ items: [] as unknown[] }));
vi.mock("./client", () => ({ post: async () => ({ data: { items: reply.items } }) }));

const item = (config: unknown) => ({ id: "m", dockerName: "zeva/m:1", name: "M", ...(config === "none" ? {} : { config }) });
const full = { gpu: { vram: { total: 4096 } }, ram: { total: 8192 }, disk: { total: 1024 }, cpu: { model: "x86" } };

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("the requirements of a listed model", () => {
  it.each<[string, unknown, unknown, boolean]>([
    ["all stated, kept as they came", full, full, false],
    ["no GPU requirement stays absent", { ram: { total: 8192 } }, { ram: { total: 8192 } }, false],
    ["a GPU without its memory stays without it", { gpu: {} }, { gpu: {} }, false],
    ["no requirements at all", "none", undefined, false],
    ["a null record of requirements", null, undefined, false],
    [
      "a GPU need given as text is dropped and logged",
      { ...full, gpu: { vram: { total: "4096" } } },
      { ...full, gpu: undefined },
      true,
    ],
    ["a negative memory need is dropped and logged", { ...full, ram: { total: -1 } }, { ...full, ram: undefined }, true],
    ["a disk need that is no object is dropped and logged", { ...full, disk: 5 }, { ...full, disk: undefined }, true],
    ["requirements that are no object are dropped and logged", "many", undefined, true],
  ])("%s", async (_, config, expected, logged) => {
    reply.items = [item(config)];
    const [model] = await getConfigModels();
    expect(model.config === undefined ? undefined : JSON.parse(JSON.stringify(model.config))).toEqual(
      expected === undefined ? undefined : JSON.parse(JSON.stringify(expected)),
    );
    expect(errors.mock.calls.some(([text]) => String(text).includes("states unusable requirements"))).toBe(logged);
  });
});
