// The signed-in member's account.
import { useMutation } from "@tanstack/react-query";
import { z } from "zod";

import type { MemberInfo } from "../state/records";
import { post } from "./client";

const text = z.string().nullish().transform((value) => value ?? "");
const memberInfo = z.object({
  accountId: z.union([z.string(), z.number()]).transform(String),
  memberInfo: z.object({ fullName: text, email: text, phone: text, avatar: text }),
});

// With `token`, the member of that token (a candidate not yet signed in),
// whatever the page holds; without, the signed-in member.
export async function getMemberInfo(token?: string): Promise<MemberInfo> {
  const reply = await post<unknown>("/v2/api/member/info", {}, token === undefined ? {} : { bearerToken: token });
  return memberInfo.parse(reply.data);
}

export const useGetMemberInfo = () => useMutation({ mutationFn: () => getMemberInfo() });
