// The page's crash-report client: started once, after the first screen is
// painted (see lateReports.ts), with what happened before (earlyErrors.ts,
// earlyBreadcrumbs.ts).
import * as Sentry from "@sentry/react";

import { envConfig } from "../api/config";
import { useAppStore } from "../state/appStore";
import { keepBreadcrumb } from "./breadcrumbFilter";
import { type EarlyRequest, handOverEarlyBreadcrumbs } from "./earlyBreadcrumbs";
import { type EarlyError, takeEarlyErrors } from "./earlyErrors";
import { prepareRenderFailure } from "./renderFailureReport";
import { analyticsHitPrefix, reportSettings } from "./reportSettings";
import { scrubSecrets } from "./secretScrubber";

// What the page knows that must never leave it.
function knownSecrets(): string[] {
  const { accessToken, device } = useAppStore.getState();
  const config = window.config;
  return [
    accessToken ?? "",
    device ?? "",
    config?.APP_SOCKET_PASSWORD ?? "",
    config?.JOB_LOG_SOCKET_PASSWORD ?? "",
    config?.ZEVA_AI_API_KEY ?? "",
  ];
}

export function startReports(): void {
  // From here on the client's own capture takes over; without it they go.
  const early = takeEarlyErrors();
  const settings = reportSettings();
  if (!settings.reportDsn) {
    handOverEarlyBreadcrumbs(null);
    console.info("Crash reports are off: no REPORT_DSN is set");
    return;
  }
  const hitPrefix = analyticsHitPrefix(settings.analyticsScriptUrl);
  const quiet = hitPrefix ? [hitPrefix] : [];
  // The page renders whatever becomes of its reports.
  try {
    init(settings.reportDsn, quiet);
  } catch (e) {
    handOverEarlyBreadcrumbs(null);
    console.error("Crash reports are off: the report client did not start", e);
    return;
  }
  // Before the early errors, which carry them.
  handOverEarlyBreadcrumbs({ breadcrumb: (crumb) => Sentry.addBreadcrumb(crumb), request: traceEarlyRequest });
  for (const error of early) sendEarlyError(error);
}

// A request the client's own instrumentation did not see begin, as a span
// of the page-load trace named and described as it names and describes its
// own (the client streams its spans).
function traceEarlyRequest({ kind, method, url, status, start, end }: EarlyRequest): void {
  const host = URL.canParse(url) ? new URL(url).hostname : "";
  const span = Sentry.startInactiveSpan({
    name: host ? `${method} ${host}` : method,
    op: "http.client",
    startTime: start,
    onlyIfParent: true,
    attributes: {
      type: kind,
      "http.request.method": method,
      "url.full": url,
      "server.address": host || undefined,
      "sentry.origin": "auto.http.browser",
    },
  });
  if (status === undefined) span.setStatus({ code: 2, message: "internal_error" });
  else Sentry.setHttpStatus(span, status);
  span.end(end);
}

// As the client's own capture would have reported it.
function sendEarlyError({ kind, value }: EarlyError): void {
  const type = kind === "error" ? "auto.browser.global_handlers.onerror" : "auto.browser.global_handlers.onunhandledrejection";
  Sentry.captureException(value, { mechanism: { type, handled: false } });
}

function init(dsn: string, quiet: string[]): void {
  Sentry.init({
    dsn,
    environment: envConfig().ENV,
    enabled: true,
    release: undefined,
    // Every page load is traced; a change of route starts no trace.
    integrations: [Sentry.browserTracingIntegration({ instrumentNavigation: false })],
    tracesSampleRate: 1.0,
    // No request of the page carries trace headers.
    tracePropagationTargets: [],
    beforeBreadcrumb: (crumb) => (keepBreadcrumb(crumb, quiet) ? scrubSecrets(crumb, knownSecrets()) : null),
    beforeSend: (event) => scrubSecrets(event, knownSecrets()),
    beforeSendSpan: (span) => scrubSecrets(span, knownSecrets()),
  });
}

// A scope of its own for one piece of work: what is set on it stays there,
// and reports captured through it carry its breadcrumbs.
export function forkScope(): Sentry.Scope {
  return Sentry.getCurrentScope().clone();
}

export function setReportUser(user: { id: string; email: string }): void {
  Sentry.setUser(user);
}

// The report of a screen that failed to render, as the root boundary catches it.
export function reportRenderFailure(error: unknown, componentStack: string): void {
  Sentry.withScope((scope) => {
    prepareRenderFailure(scope, componentStack);
    Sentry.captureReactException(
      error,
      { componentStack },
      {
        mechanism: { handled: true, type: "auto.function.react.error_boundary" },
      },
    );
  });
}
