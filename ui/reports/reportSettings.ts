// The addresses of the crash-report service and the analytics service, from
// the page settings the shell places in the page.
import type { PageSettings } from "../api/config";

export interface ReportSettings {
  // Empty: no crash reports.
  reportDsn: string;
  // Empty measurement id or script address: no analytics.
  measurementId: string;
  analyticsScriptUrl: string;
  // Heartbeat period; only the automated client may shorten it.
  heartbeatMs: number;
}

export const HEARTBEAT_MS = 28_000;

// Without page settings both services are off: reporting never stops the
// page.
export function reportSettings(): ReportSettings {
  const s: Partial<PageSettings> = window.__zeva_settings ?? {};
  const testPeriod = Number(s.TEST_HEARTBEAT_MS ?? "");
  return {
    reportDsn: s.REPORT_DSN ?? "",
    measurementId: s.ANALYTICS_MEASUREMENT_ID ?? "",
    analyticsScriptUrl: s.ANALYTICS_SCRIPT_URL ?? "",
    heartbeatMs: Number.isFinite(testPeriod) && testPeriod > 0 ? testPeriod : HEARTBEAT_MS,
  };
}

// The address the analytics hits go to: the collect path on the host that
// serves the tag script (the one analytics host the page may reach).
export function analyticsHitPrefix(scriptUrl: string): string | null {
  try {
    const url = new URL(scriptUrl);
    if (url.protocol !== "http:" && url.protocol !== "https:") return null;
    return `${url.origin}/g/collect`;
  } catch {
    return null;
  }
}
