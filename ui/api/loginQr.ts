// The one-time code that the network's mobile app scans to sign in.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";

import { post } from "./client";
import { networkKeys } from "./networkKeys";

const loginQr = z.looseObject({ deviceQRCode: z.string().optional() });

export type LoginQr = z.infer<typeof loginQr>;

export async function getLoginQr(): Promise<LoginQr> {
  const reply = await post<unknown>("/v2/api/init/get-qr", {});
  return loginQr.parse(reply.data);
}

export const loginQrQueryOptions = () => queryOptions({ queryKey: networkKeys.loginQr, queryFn: getLoginQr });

export const useGetLoginQr = () => useQuery(loginQrQueryOptions());
