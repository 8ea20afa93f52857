// The one-time code that the network's mobile app scans to sign in.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";

import { post } from "./client";
import { networkKeys } from "./networkKeys";

// A reply without data, or whose code is absent, null or no text, holds no
// code: nothing is drawn and the expiry still offers a new one.
const loginQr = z.preprocess((data) => data ?? {}, z.looseObject({ deviceQRCode: z.string().optional().catch(undefined) }));

export type LoginQr = z.infer<typeof loginQr>;

export const readLoginQr = (data: unknown): LoginQr => loginQr.parse(data);

export async function getLoginQr(): Promise<LoginQr> {
  const reply = await post<unknown>("/v2/api/init/get-qr", {});
  return readLoginQr(reply.data);
}

export const loginQrQueryOptions = () => queryOptions({ queryKey: networkKeys.loginQr, queryFn: getLoginQr });

export const useGetLoginQr = () => useQuery(loginQrQueryOptions());
