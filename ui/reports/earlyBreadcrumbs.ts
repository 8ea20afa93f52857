// What the crash-report client would have recorded before it starts, after
// the first paint: the breadcrumbs of console errors, clicks and key presses,
// requests and navigations, and the requests' spans for the page-load trace.
// Recorded from the page's first module on through the report library's own
// instrumentation, and handed to the client once, as it starts. A request
// still under way then gets its breadcrumb from the client when it ends, but
// its span from here, as the client never saw it begin.
import {
  SENTRY_XHR_DATA_KEY,
  addClickKeypressInstrumentationHandler,
  addHistoryInstrumentationHandler,
  addXhrInstrumentationHandler,
  htmlTreeAsString,
} from "@sentry/browser-utils";
import {
  type Breadcrumb,
  addConsoleInstrumentationHandler,
  addFetchInstrumentationHandler,
  getBreadcrumbLogLevelFromHttpStatusCode,
  safeJoin,
  severityLevelFromString,
} from "@sentry/core";

import { keepBreadcrumb } from "./breadcrumbFilter";

// One request of the page: times in seconds since the epoch; no status: it
// failed without an answer.
export interface EarlyRequest {
  kind: "fetch" | "xhr";
  method: string;
  url: string;
  status?: number;
  start: number;
  end: number;
}

export interface EarlySink {
  breadcrumb(crumb: Breadcrumb): void;
  request(request: EarlyRequest): void;
}

// As many as the client keeps itself.
export const earlyBreadcrumbLimit = 100;

const breadcrumbs: Breadcrumb[] = [];
const requests: EarlyRequest[] = [];
// Where what ends goes after the hand-over; null before it.
let handedTo: EarlySink | null = null;
let handedOver = false;
// The requests that began before the hand-over: a fetch's data, an XHR.
const begun = new WeakSet<object>();

function bounded<T>(list: T[], item: T): void {
  list.push(item);
  if (list.length > earlyBreadcrumbLimit) list.shift();
}

const now = () => Date.now() / 1000;

function record(crumb: Breadcrumb): void {
  if (handedOver || !keepBreadcrumb(crumb, [])) return;
  bounded(breadcrumbs, { timestamp: now(), ...crumb });
}

// A request that began before the hand-over has ended.
function ended(crumb: Breadcrumb, request: EarlyRequest): void {
  if (handedTo) {
    handedTo.request(request);
  } else if (!handedOver) {
    bounded(breadcrumbs, { timestamp: request.end, ...crumb });
    bounded(requests, request);
  }
}

// Same-origin addresses as paths, as the client writes them.
function place(address: string | undefined): string | undefined {
  if (address === undefined) return undefined;
  try {
    const url = new URL(address, window.location.href);
    return url.origin === window.location.origin ? url.pathname + url.search + url.hash : address;
  } catch {
    return address;
  }
}

function recordEarlyBreadcrumbs(): void {
  addConsoleInstrumentationHandler(({ args, level }) =>
    record({
      category: "console",
      level: severityLevelFromString(level),
      message: safeJoin(args, " "),
      data: { arguments: args, logger: "console" },
    }),
  );
  addClickKeypressInstrumentationHandler(({ event, name }) => {
    const target = (event as Event | undefined)?.target ?? null;
    const message = target ? htmlTreeAsString(target) : "<unknown>";
    if (message) record({ category: `ui.${name}`, message });
  });
  addHistoryInstrumentationHandler(({ from, to }) =>
    record({ category: "navigation", data: { from: place(from), to: place(to) } }),
  );
  addFetchInstrumentationHandler(({ fetchData, startTimestamp, endTimestamp, response, error }) => {
    if (endTimestamp === undefined) {
      if (!handedOver) begun.add(fetchData);
      return;
    }
    if (!begun.delete(fetchData)) return;
    const status = error ? undefined : (response as Response | undefined)?.status;
    ended(
      {
        category: "fetch",
        type: "http",
        level: error ? "error" : getBreadcrumbLogLevelFromHttpStatusCode(status),
        data: { ...fetchData, status_code: status },
      },
      {
        kind: "fetch",
        method: fetchData.method,
        url: fetchData.url,
        status,
        start: startTimestamp / 1000,
        end: endTimestamp / 1000,
      },
    );
  });
  addXhrInstrumentationHandler(({ xhr, startTimestamp, endTimestamp }) => {
    const data = xhr[SENTRY_XHR_DATA_KEY];
    if (!data || !startTimestamp) return;
    if (endTimestamp === undefined) {
      if (!handedOver) begun.add(xhr);
      return;
    }
    if (!begun.delete(xhr)) return;
    const status = data.status_code || undefined;
    ended(
      {
        category: "xhr",
        type: "http",
        level: getBreadcrumbLogLevelFromHttpStatusCode(data.status_code),
        data: { method: data.method, url: data.url, status_code: data.status_code },
      },
      {
        kind: "xhr",
        method: data.method ?? "GET",
        url: data.url ?? "",
        status,
        start: startTimestamp / 1000,
        end: endTimestamp / 1000,
      },
    );
  });
}

// Hands what was recorded to the client, oldest first, and what is still
// under way once it ends; null (reports off): drops it all.
export function handOverEarlyBreadcrumbs(sink: EarlySink | null): void {
  if (handedOver) return;
  handedOver = true;
  handedTo = sink;
  if (sink) {
    for (const crumb of breadcrumbs) sink.breadcrumb(crumb);
    for (const request of requests) sink.request(request);
  }
  breadcrumbs.length = 0;
  requests.length = 0;
}

recordEarlyBreadcrumbs();
