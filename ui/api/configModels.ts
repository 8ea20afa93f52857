// The network's list of AI models.
import { z } from "zod";

import type { NetworkModel } from "../state/modelStore";
import { post } from "./client";

const size = z.number().catch(0);
const range = z.looseObject({ from: z.number().optional().catch(undefined), to: z.number().optional().catch(undefined) });
const text = z.string().catch("");

// One model; fields the page does not read are kept as they come.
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
  estimate: z.looseObject({ secondPerJob: range.optional().catch(undefined), zevaPerJob: range.optional().catch(undefined) }).catch({}),
  config: z
    .looseObject({
      gpu: z.looseObject({ vram: z.looseObject({ total: size }).catch({ total: 0 }) }).catch({ vram: { total: 0 } }),
      ram: z.looseObject({ total: size }).catch({ total: 0 }),
      disk: z.looseObject({ total: size }).catch({ total: 0 }),
      cpu: z.looseObject({ model: text }).catch({ model: "" }),
    })
    .catch({ gpu: { vram: { total: 0 } }, ram: { total: 0 }, disk: { total: 0 }, cpu: { model: "" } }),
});

const reply = z.object({ items: z.array(z.unknown()) });

// A reply without a list fails; an item without an id or an image
// reference is left out (and logged) rather than failing the whole list.
export async function getConfigModels(): Promise<NetworkModel[]> {
  const answer = await post<unknown>("/api/v5/prompt-app/config-models", {});
  const { items } = reply.parse(answer.data);
  const models: NetworkModel[] = [];
  for (const item of items) {
    const parsed = networkModel.safeParse(item);
    if (parsed.success) models.push(parsed.data as NetworkModel);
    else console.error("A model of the network's list is unusable", item);
  }
  return models;
}
