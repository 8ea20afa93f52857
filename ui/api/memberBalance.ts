// The member's balance. Every answer also sets the balance of the
// application store, which the screens show and each job reward raises
// between answers.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";

import { useAppStore } from "../state/appStore";
import { post } from "./client";
import { networkKeys } from "./networkKeys";

const balanceReply = z.looseObject({ profileView: z.looseObject({ allZeva: z.number() }) });

export type MemberBalance = z.infer<typeof balanceReply>;

export async function getMemberBalance(): Promise<MemberBalance> {
  const reply = await post<unknown>("/v2/api/member/balance", {});
  return balanceReply.parse(reply.data);
}

async function fetchMemberBalance(): Promise<MemberBalance> {
  const data = await getMemberBalance();
  console.log("balance", data.profileView.allZeva);
  useAppStore.getState().setMemberBalance(data.profileView.allZeva);
  return data;
}

export const memberBalanceQueryOptions = () => queryOptions({ queryKey: networkKeys.memberBalance, queryFn: fetchMemberBalance });

export const useGetMemberBalance = () => useQuery(memberBalanceQueryOptions());
