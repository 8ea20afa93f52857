// Registers this computer with the network; answers its device token.
import { z } from "zod";

import { post } from "./client";

const registration = z.object({ device: z.string().min(1) });

export async function registerDevice(): Promise<z.infer<typeof registration>> {
  const reply = await post<unknown>("/v2/api/init/register-device", {});
  return registration.parse(reply.data);
}
