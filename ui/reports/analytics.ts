// The page's analytics client (Google Analytics 4). The tag never runs in
// this document, which holds the command bridge: it runs in the analytics
// frame, which receives only the configuration and the events.
import { postToAnalyticsFrame } from "./analyticsFrameHost";
import { eventText } from "./eventText";
import { reportSettings } from "./reportSettings";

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
  postToAnalyticsFrame({ kind: "init", measurementId: s.measurementId, scriptUrl: s.analyticsScriptUrl, options });
}

export interface AnalyticsEvent {
  category: string;
  action: string;
  label: string;
  nonInteraction?: boolean;
  transport?: "xhr" | "beacon" | "image";
}

// The GA4 event as it is handed to the tag: the action is its name.
export function eventParameters(event: AnalyticsEvent): { name: string; params: Record<string, string | boolean> } {
  const params: Record<string, string | boolean> = {
    event_category: eventText(event.category),
    event_label: eventText(event.label),
  };
  if (event.nonInteraction !== undefined) params.non_interaction = event.nonInteraction;
  if (event.transport !== undefined) params.transport = event.transport;
  return { name: eventText(event.action), params };
}

// Delivery is never awaited; events before the tag has loaded wait in the
// frame's dataLayer.
export function sendEvent(event: AnalyticsEvent): void {
  if (!analyticsEnabled()) return;
  postToAnalyticsFrame({ kind: "event", ...eventParameters(event) });
}
