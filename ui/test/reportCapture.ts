// Starts the page's crash-report client in a unit test and keeps every
// event it hands to its transport (after the filters and the scrubber).
import * as Sentry from "@sentry/react";

import type { EnvConfig, PageSettings } from "../api/config";
import { startReports } from "../reports/reportClient";

export const TEST_DSN = "http://0123456789abcdef0123456789abcdef@127.0.0.1:9/1";

export function startTestReports(settings: Partial<PageSettings> = {}) {
  window.__zeva_settings = {
    CLIENT_IDENTIFIER: "client",
    DEFAULT_MODEL_ID: "mdl-test",
    REPORT_DSN: TEST_DSN,
    ANALYTICS_MEASUREMENT_ID: "G-TEST",
    ANALYTICS_SCRIPT_URL: "http://127.0.0.1:4000/gtag/js",
    ...settings,
  };
  window.config = {
    ENV: "PRODUCTION",
    APP_SOCKET_PASSWORD: "socket-secret-1",
    JOB_LOG_SOCKET_PASSWORD: "socket-secret-2",
    ZEVA_AI_API_KEY: "api-key-secret",
  } as EnvConfig;
  startReports();
  const events: Sentry.Event[] = [];
  const transactions: Sentry.Event[] = [];
  Sentry.getClient()?.on("beforeEnvelope", (envelope) => {
    for (const [header, payload] of envelope[1]) {
      if (header.type === "event") events.push(payload as Sentry.Event);
      if (header.type === "transaction") transactions.push(payload as Sentry.Event);
    }
  });
  return { events, transactions };
}
