// The page's uncaught errors and unhandled rejections from its start until
// the crash-report client, which loads after the first paint, takes over:
// the first ones are kept and handed to it once.
export const earlyErrorLimit = 20;

export interface EarlyError {
  kind: "error" | "unhandledrejection";
  value: unknown;
}

let kept: EarlyError[] | null = null;

function keep(error: EarlyError): void {
  if (kept && kept.length < earlyErrorLimit) kept.push(error);
}

const onError = (event: ErrorEvent) => keep({ kind: "error", value: event.error ?? event.message });
const onRejection = (event: PromiseRejectionEvent) => keep({ kind: "unhandledrejection", value: event.reason });

export function keepEarlyErrors(): void {
  if (kept) return;
  kept = [];
  window.addEventListener("error", onError);
  window.addEventListener("unhandledrejection", onRejection);
}

// Stops keeping and answers what was kept, oldest first.
export function takeEarlyErrors(): EarlyError[] {
  window.removeEventListener("error", onError);
  window.removeEventListener("unhandledrejection", onRejection);
  const taken = kept ?? [];
  kept = null;
  return taken;
}
