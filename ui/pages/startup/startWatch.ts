// The page's start watch. It runs before the page's modules, as a classic
// script of its own that the build places first in the document
// (vite.config.ts): the engine fetches, parses and links a module's whole
// graph before any of it runs, so a module that fails to fetch, to parse or
// to link stops every module, and one that throws while it runs stops the
// rest. Nothing of the page would then show its window, created hidden.
//
// From the start the watch keeps the page's uncaught errors for the crash
// report. Until the page says its modules have loaded, an uncaught error or
// a script of the page that fails to load is a failed start; until the page
// says it has shown itself, a deadline runs. A failed start shows the window
// with the error screen and keeps what was seen for a later load's report.
import type { PageSettings } from "../../api/config";
import { keepEarlyErrors } from "../../reports/earlyErrors";
import { showLoadFailure } from "./loadFailureScreen";

export interface PageStart {
  // Every module of the page has run: a later error is the page's own.
  modulesLoaded(): void;
  // The page has shown its window: the deadline ends.
  shown(): void;
  // The page cannot start: the error screen in its place.
  failed(error: unknown): void;
}

declare global {
  interface Window {
    __zeva_page_start?: PageStart;
  }
}

export const defaultStartDeadlineMs = 10_000;

export function startDeadlineMs(settings: Partial<PageSettings> | undefined): number {
  const ms = Number(settings?.PAGE_START_DEADLINE_MS || "");
  return Number.isFinite(ms) && ms > 0 ? ms : defaultStartDeadlineMs;
}

// The address of a script or module preload of the page that failed to
// load; null for any other load error (a picture, a style sheet).
function failedScript(event: Event): string | null {
  const target = event.target;
  if (target instanceof HTMLScriptElement) return target.src;
  if (target instanceof HTMLLinkElement && target.relList.contains("modulepreload")) return target.href;
  return null;
}

export function watchPageStart(): PageStart {
  const errors = keepEarlyErrors();
  const deadlineMs = startDeadlineMs(window.__zeva_settings);
  let loading = true;
  let settled = false;
  let firstSeen: { error: unknown } | null = null;

  const onSeen = (error: unknown) => void (firstSeen ??= { error });
  // Listened to after the store's own listener, which keeps it first.
  const onUncaught = (event: ErrorEvent) => {
    onSeen(event.error ?? event.message);
    if (loading) fail(event.error ?? event.message);
  };
  const onScriptError = (event: Event) => {
    const script = loading && !(event instanceof ErrorEvent) ? failedScript(event) : null;
    if (script === null) return;
    const error = new Error(`A script of the page failed to load: ${script}`);
    errors.keep({ kind: "error", value: error });
    fail(error);
  };
  const onRejection = (event: PromiseRejectionEvent) => onSeen(event.reason);
  window.addEventListener("error", onUncaught);
  // Capturing: a script's load error does not bubble.
  window.addEventListener("error", onScriptError, true);
  window.addEventListener("unhandledrejection", onRejection);

  const end = () => {
    settled = true;
    loading = false;
    clearTimeout(deadline);
    window.removeEventListener("error", onUncaught);
    window.removeEventListener("error", onScriptError, true);
    window.removeEventListener("unhandledrejection", onRejection);
  };
  function fail(error: unknown) {
    if (settled) return;
    end();
    console.error("The page failed to start", error);
    errors.keepForLater();
    showLoadFailure(error);
  }
  const deadline = setTimeout(() => {
    const late = new Error(`The page did not start within ${deadlineMs / 1000} s`);
    errors.keep({ kind: "error", value: late });
    fail(firstSeen ? firstSeen.error : late);
  }, deadlineMs);

  const start: PageStart = {
    modulesLoaded: () => {
      loading = false;
    },
    shown: () => {
      if (!settled) end();
    },
    failed: (error) => {
      errors.keep({ kind: "error", value: error });
      fail(error);
    },
  };
  window.__zeva_page_start = start;
  return start;
}
