// The page's analytics client (Google Analytics 4 through react-ga4). The
// tag script is loaded as a file from its configured address; dataLayer and
// gtag are defined here, never by an inline script.
import ReactGA from "react-ga4";

import { eventText } from "./eventText";
import { reportSettings } from "./reportSettings";

declare global {
  interface Window {
    dataLayer?: unknown[];
    gtag?: (...args: unknown[]) => void;
  }
}

function defineTag(): void {
  window.dataLayer = window.dataLayer || [];
  if (!window.gtag) {
    window.gtag = function gtag() {
      // The tag script reads the arguments objects themselves.
      window.dataLayer!.push(arguments);
    };
  }
}

export function analyticsEnabled(): boolean {
  const s = reportSettings();
  return s.measurementId !== "" && s.analyticsScriptUrl !== "";
}

export interface AnalyticsOptions {
  user_id?: string;
  client_id?: string;
  app_version?: string;
}

// Only the first call of a page load loads the tag and configures it.
export function initAnalytics(options: AnalyticsOptions): void {
  if (!analyticsEnabled()) return;
  const s = reportSettings();
  defineTag();
  ReactGA.initialize(s.measurementId, { gtagUrl: s.analyticsScriptUrl, gtagOptions: options });
}

export interface AnalyticsEvent {
  category: string;
  action: string;
  label: string;
  nonInteraction?: boolean;
  transport?: "xhr" | "beacon" | "image";
}

// The GA4 event as it is handed to the tag: the action is its name.
export function eventParameters(event: AnalyticsEvent): { name: string; params: Record<string, unknown> } {
  const params: Record<string, unknown> = {
    event_category: eventText(event.category),
    event_label: eventText(event.label),
  };
  if (event.nonInteraction !== undefined) params.non_interaction = event.nonInteraction;
  if (event.transport !== undefined) params.transport = event.transport;
  return { name: eventText(event.action), params };
}

// Delivery is never awaited; events before the tag has loaded wait in
// dataLayer.
export function sendEvent(event: AnalyticsEvent): void {
  if (!analyticsEnabled()) return;
  defineTag();
  const { name, params } = eventParameters(event);
  ReactGA.event(name, params);
}
