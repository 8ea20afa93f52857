// The network's configuration of the app: the about and follow-us links.
import { useMutation } from "@tanstack/react-query";
import { z } from "zod";

import type { RemoteAppConfig } from "../state/records";
import { post } from "./client";

const link = z.string().optional();
const remoteAppConfig = z.looseObject({
  aboutUsWebviewUrl: z.looseObject({ tabAboutUs: link }).optional(),
  information: z
    .looseObject({ facebook: link, x: link, youtube: link, telegramGlobalChannel: link })
    .optional(),
});

export async function getAppConfig(): Promise<RemoteAppConfig> {
  const reply = await post<unknown>("/v2/api/init/app-config", {});
  return remoteAppConfig.parse(reply.data);
}

export const useGetAppConfig = () => useMutation({ mutationFn: getAppConfig });
