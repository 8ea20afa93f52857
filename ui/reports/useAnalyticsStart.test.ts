import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import type { DeviceInfo, MemberInfo } from "../state/records";
import { initAnalytics } from "./analytics";
import { useAnalyticsStart } from "./useAnalyticsStart";

vi.mock("./analytics", () => ({ initAnalytics: vi.fn() }));

const member: MemberInfo = { accountId: "acc-1", memberInfo: { fullName: "", email: "", phone: "", avatar: "" } };
const device = { identifierForVendor: "dev-1" } as DeviceInfo;

describe("analytics start", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.mocked(initAnalytics).mockClear();
    useAppStore.setState(initialAppState);
  });
  afterEach(() => vi.useRealTimers());

  it("starts 100 ms after preparation ends, with nothing unknown in its options", () => {
    const view = renderHook(({ loading }) => useAnalyticsStart(loading), { initialProps: { loading: true } });
    vi.advanceTimersByTime(1000);
    expect(initAnalytics).not.toHaveBeenCalled();
    view.rerender({ loading: false });
    vi.advanceTimersByTime(99);
    expect(initAnalytics).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(initAnalytics).toHaveBeenCalledWith({});
    view.unmount();
  });

  it("waits again after a change of member, device or version, with the new values", () => {
    act(() => useAppStore.setState({ deviceInfo: device }));
    const view = renderHook(() => useAnalyticsStart(false));
    vi.advanceTimersByTime(60);
    act(() => useAppStore.setState({ memberInfo: member }));
    vi.advanceTimersByTime(60);
    act(() => useAppStore.setState({ appVersion: "0.2.2" }));
    vi.advanceTimersByTime(99);
    expect(initAnalytics).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(initAnalytics).toHaveBeenCalledTimes(1);
    expect(initAnalytics).toHaveBeenCalledWith({ user_id: "acc-1", client_id: "dev-1", app_version: "0.2.2" });
    act(() => useAppStore.setState({ memberInfo: null }));
    vi.advanceTimersByTime(100);
    expect(initAnalytics).toHaveBeenLastCalledWith({ client_id: "dev-1", app_version: "0.2.2" });
    view.unmount();
  });
});
