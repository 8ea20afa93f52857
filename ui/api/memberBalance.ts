// The member's balance, kept in the application store.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";

import { useAppStore } from "../state/appStore";
import { post } from "./client";

const balanceReply = z.looseObject({ profileView: z.looseObject({ allZeva: z.number() }) });

export type MemberBalance = z.infer<typeof balanceReply>;

export async function getMemberBalance(): Promise<MemberBalance> {
  const reply = await post<unknown>("/v2/api/member/balance", {});
  const data = balanceReply.parse(reply.data);
  console.log("balance", data.profileView.allZeva);
  useAppStore.getState().setMemberBalance(data.profileView.allZeva);
  return data;
}

export const memberBalanceQueryOptions = () =>
  queryOptions({ queryKey: ["member", "balance"], queryFn: getMemberBalance });

export const useGetMemberBalance = () => useQuery(memberBalanceQueryOptions());
