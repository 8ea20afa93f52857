// The network's configuration of the app: the about and follow-us links.
import { queryOptions } from "@tanstack/react-query";

import { type RemoteAppConfig, remoteAppConfigSchema } from "../state/records";
import { post } from "./client";
import { networkKeys } from "./networkKeys";

export async function getAppConfig(): Promise<RemoteAppConfig> {
  const reply = await post<unknown>("/v2/api/init/app-config", {});
  return remoteAppConfigSchema.parse(reply.data);
}

export const appConfigQueryOptions = () => queryOptions({ queryKey: networkKeys.appConfig, queryFn: getAppConfig });
