// Starts analytics 100 ms after start-up preparation has ended, with the
// member, device and version known then; a change of any of them before the
// timer fires starts it again with the new values.
import { useEffect } from "react";

import { useAppStore } from "../state/appStore";
import { initAnalytics } from "./analytics";
import { analyticsOptions } from "./analyticsOptions";

export const ANALYTICS_START_DELAY_MS = 100;

export function useAnalyticsStart(isLoading: boolean): void {
  const memberInfo = useAppStore((state) => state.memberInfo);
  const deviceInfo = useAppStore((state) => state.deviceInfo);
  const appVersion = useAppStore((state) => state.appVersion);
  useEffect(() => {
    if (isLoading) return;
    const timer = setTimeout(() => initAnalytics(analyticsOptions(memberInfo, deviceInfo, appVersion)), ANALYTICS_START_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isLoading, memberInfo, deviceInfo, appVersion]);
}
