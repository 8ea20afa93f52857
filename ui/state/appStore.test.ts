import { beforeEach, describe, expect, it } from "vitest";

import { initialAppState, useAppStore } from "./appStore";

beforeEach(() => useAppStore.setState(initialAppState));

describe("useAppStore", () => {
  it("clearStore signs out and keeps everything else", () => {
    const s = useAppStore.getState();
    s.setAccessToken("token");
    s.setMemberInfo({ accountId: "1", memberInfo: { fullName: "A", email: "a@b.c", phone: "", avatar: "" } });
    s.setDevice("dev");
    s.setAppConfig({ information: { x: "https://x" } });
    s.setMemberBalance(12.5);
    s.setAppVersion("0.2.2");
    useAppStore.getState().clearStore();
    const after = useAppStore.getState();
    expect(after.accessToken).toBeNull();
    expect(after.memberInfo).toBeNull();
    expect(after.device).toBe("dev");
    expect(after.appConfig).toEqual({ information: { x: "https://x" } });
    expect(after.memberBalance).toBe(12.5);
    expect(after.appVersion).toBe("0.2.2");
  });

  it("counts rewards that arrive in quick succession", () => {
    const { increaseMemberBalance } = useAppStore.getState();
    increaseMemberBalance(1.25);
    increaseMemberBalance(2.5);
    expect(useAppStore.getState().memberBalance).toBe(3.75);
  });

  it("each setter changes only its own field", () => {
    useAppStore.getState().setIsMSIX(true);
    expect(useAppStore.getState()).toMatchObject({ ...initialAppState, isMSIX: true });
  });
});
