import { describe, expect, it } from "vitest";

import type { MemberInfo } from "../state/records";
import { reportUserOf } from "./reportUser";

describe("report user", () => {
  it.each<[string, MemberInfo, { id: string; email: string }]>([
    [
      "with details",
      { accountId: "acc-1", memberInfo: { fullName: "A", email: "a@example.com", phone: "", avatar: "" } },
      { id: "acc-1", email: "a@example.com" },
    ],
    ["without details", { accountId: "acc-2", memberInfo: undefined }, { id: "acc-2", email: "" }],
  ])("%s", (_name, member, user) => {
    expect(reportUserOf(member)).toEqual(user);
  });
});
