// Who the crash reports are about: the signed-in member, kept after a
// sign-out until another member signs in.
import { useEffect } from "react";

import { useAppStore } from "../state/appStore";
import type { MemberInfo } from "../state/records";
import { reportClient } from "./lateReports";

export function reportUserOf(member: MemberInfo): { id: string; email: string } {
  return { id: member.accountId, email: member.memberInfo?.email ?? "" };
}

export function useReportUser(): void {
  const memberInfo = useAppStore((state) => state.memberInfo);
  useEffect(() => {
    if (!memberInfo) return;
    const user = reportUserOf(memberInfo);
    reportClient()
      .then((client) => client.setReportUser(user))
      .catch((e) => console.error("error", e));
  }, [memberInfo]);
}
