// The page's uncaught errors and unhandled rejections from its first script
// until the crash-report client, which loads after the first paint, takes
// over: the first ones are kept and handed to it once. The store is made by
// the start watch, a script of its own that runs before the page's modules
// (pages/startup/startWatch.ts), and lives on the window, where the page's
// modules find it. A page load that cannot start also writes what it kept to
// the page's storage: the client of the next load that starts sends it.
export const earlyErrorLimit = 20;
export const earlyErrorStorageKey = "zeva-early-errors";

export interface EarlyError {
  kind: "error" | "unhandledrejection";
  value: unknown;
}

export interface EarlyErrorStore {
  // An error the page did not throw itself: a script that failed to load,
  // a start that took too long.
  keep(error: EarlyError): void;
  // Writes what is kept to the page's storage, for a later load.
  keepForLater(): void;
  // Stops keeping and answers what was kept, the earlier loads' first.
  take(): EarlyError[];
}

declare global {
  interface Window {
    __zeva_early_errors?: EarlyErrorStore;
  }
}

interface StoredError {
  kind: EarlyError["kind"];
  name: string;
  message: string;
  stack?: string;
}

function stored({ kind, value }: EarlyError): StoredError {
  if (value instanceof Error) return { kind, name: value.name, message: value.message, stack: value.stack };
  return { kind, name: "Error", message: String(value) };
}

function revived(entry: unknown): EarlyError | null {
  if (typeof entry !== "object" || entry === null) return null;
  const { kind, name, message, stack } = entry as Partial<StoredError>;
  if ((kind !== "error" && kind !== "unhandledrejection") || typeof message !== "string") return null;
  const value = new Error(message);
  if (typeof name === "string") value.name = name;
  value.stack = typeof stack === "string" ? stack : undefined;
  return { kind, value };
}

function readStorage(): EarlyError[] {
  try {
    const list: unknown = JSON.parse(window.localStorage.getItem(earlyErrorStorageKey) ?? "[]");
    return Array.isArray(list) ? list.map(revived).filter((e): e is EarlyError => e !== null) : [];
  } catch {
    return [];
  }
}

// Storage that refuses (full, or off) loses the earlier loads' errors only.
function writeStorage(errors: EarlyError[] | null): void {
  try {
    if (errors) window.localStorage.setItem(earlyErrorStorageKey, JSON.stringify(errors.map(stored)));
    else window.localStorage.removeItem(earlyErrorStorageKey);
  } catch (e) {
    console.error("error", e);
  }
}

// Called once, by the start watch.
export function keepEarlyErrors(): EarlyErrorStore {
  if (window.__zeva_early_errors) return window.__zeva_early_errors;
  let kept: EarlyError[] | null = readStorage().slice(0, earlyErrorLimit);
  const keep = (error: EarlyError) => {
    if (kept && kept.length < earlyErrorLimit) kept.push(error);
  };
  const onError = (event: ErrorEvent) => keep({ kind: "error", value: event.error ?? event.message });
  const onRejection = (event: PromiseRejectionEvent) => keep({ kind: "unhandledrejection", value: event.reason });
  window.addEventListener("error", onError);
  window.addEventListener("unhandledrejection", onRejection);
  const store: EarlyErrorStore = {
    keep,
    keepForLater: () => {
      if (kept) writeStorage(kept);
    },
    take: () => {
      window.removeEventListener("error", onError);
      window.removeEventListener("unhandledrejection", onRejection);
      const taken = kept ?? [];
      if (kept) writeStorage(null);
      kept = null;
      return taken;
    },
  };
  window.__zeva_early_errors = store;
  return store;
}

// What the start watch kept; nothing when it did not run.
export function takeEarlyErrors(): EarlyError[] {
  return window.__zeva_early_errors?.take() ?? [];
}
