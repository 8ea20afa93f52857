// The signed-in member's account.
import { queryOptions } from "@tanstack/react-query";

import { type MemberInfo, memberInfoSchema } from "../state/records";
import { post } from "./client";
import { networkKeys } from "./networkKeys";

// With `token`, the member of that token (a candidate not yet signed in),
// whatever the page holds; without, the signed-in member.
export async function getMemberInfo(token?: string): Promise<MemberInfo> {
  const reply = await post<unknown>("/v2/api/member/info", {}, token === undefined ? {} : { bearerToken: token });
  return memberInfoSchema.parse(reply.data);
}

// The signed-in member; a candidate's member is asked apart, by its token.
export const memberInfoQueryOptions = () => queryOptions({ queryKey: networkKeys.memberInfo, queryFn: () => getMemberInfo() });
