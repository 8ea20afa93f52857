// Who the crash reports are about: the signed-in member, kept after a
// sign-out until another member signs in.
import { setUser } from "@sentry/react";
import { useEffect } from "react";

import { useAppStore } from "../state/appStore";
import type { MemberInfo } from "../state/records";

export function reportUserOf(member: MemberInfo): { id: string; email: string } {
  return { id: member.accountId, email: member.memberInfo?.email ?? "" };
}

export function useReportUser(): void {
  const memberInfo = useAppStore((state) => state.memberInfo);
  useEffect(() => {
    if (memberInfo) setUser(reportUserOf(memberInfo));
  }, [memberInfo]);
}
