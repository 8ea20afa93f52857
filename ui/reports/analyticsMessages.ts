// What the page may tell the analytics frame: the configuration and events,
// nothing else. Checked by hand so that the frame shares no code with the
// page's bundle.

export type AnalyticsFrameMessage =
  | {
      kind: "init";
      measurementId: string;
      scriptUrl: string;
      options: { user_id?: string; client_id?: string; app_version?: string };
    }
  | { kind: "event"; name: string; params: Record<string, string | number | boolean> };

// The one message the frame sends: that it listens.
export const FRAME_READY = "analytics-frame-ready";

const optionKeys = new Set(["user_id", "client_id", "app_version"]);

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isOptions(value: unknown): boolean {
  return isRecord(value) && Object.entries(value).every(([k, v]) => optionKeys.has(k) && typeof v === "string");
}

function isParams(value: unknown): boolean {
  return isRecord(value) && Object.values(value).every((v) => ["string", "number", "boolean"].includes(typeof v));
}

export function asAnalyticsFrameMessage(value: unknown): AnalyticsFrameMessage | null {
  if (!isRecord(value)) return null;
  if (value.kind === "init") {
    const ok =
      typeof value.measurementId === "string" &&
      value.measurementId !== "" &&
      typeof value.scriptUrl === "string" &&
      /^https?:\/\//.test(value.scriptUrl) &&
      isOptions(value.options);
    return ok ? (value as AnalyticsFrameMessage) : null;
  }
  if (value.kind === "event") {
    return typeof value.name === "string" && isParams(value.params) ? (value as AnalyticsFrameMessage) : null;
  }
  return null;
}
