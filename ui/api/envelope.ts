// The fields the client adds to every request body, and the small
// formatters they use.
import type { DeviceInfo } from "../state/records";

export interface EnvelopeInput {
  requestId: string;
  now: Date;
  language: string;
  deviceInfo: DeviceInfo | null;
  timezone: string;
  device: string | null;
}

// The local offset from UTC of `now` in minutes, positive east of UTC.
function offsetMinutes(now: Date): number {
  // getTimezoneOffset counts minutes behind UTC; "- 0" avoids a negative zero.
  return -now.getTimezoneOffset() - 0;
}

// Hours and minutes of the offset, without its sign: the direction travels
// in timeZoneMiniSeconds.
export function getTimezoneOffset(now: Date = new Date()): string {
  const m = Math.abs(offsetMinutes(now));
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.trunc(m / 60))}:${two(m % 60)}`;
}

// The language as requests carry it: Chinese keeps its region, every other
// language only its first part.
export function getLanguage(tag: string | null | undefined): string {
  const language = tag || "en-US";
  return language.startsWith("zh") ? language : language.split("-")[0];
}

// The envelope's fields in their order. `time_request` and
// `timeZoneMiniSeconds` come from one clock reading.
export function requestEnvelope(input: EnvelopeInput): [string, unknown][] {
  const fields: [string, unknown][] = [
    ["request_id", input.requestId],
    ["time_request", String(input.now.getTime())],
    ["lang", input.language],
    ["client_info", input.deviceInfo],
    ["timezone", input.timezone],
    ["timeZoneOffset", getTimezoneOffset(input.now)],
    ["timeZoneMiniSeconds", offsetMinutes(input.now) * 60000],
  ];
  if (input.device) fields.push(["device", input.device]);
  return fields;
}

// The caller's keys followed by the envelope's; a caller key that the
// envelope also sets keeps its place and takes the envelope's value.
export function withEnvelope(body: Record<string, unknown>, envelope: [string, unknown][]): Record<string, unknown> {
  const result: Record<string, unknown> = { ...body };
  for (const [key, value] of envelope) result[key] = value;
  return result;
}

// The upload form gets the same fields as texts, after the caller's.
export function appendEnvelope(form: FormData, envelope: [string, unknown][], fullLanguage: string): void {
  for (const [key, value] of envelope) {
    if (key === "lang") form.append(key, fullLanguage);
    else if (key === "client_info") form.append(key, JSON.stringify(value));
    else form.append(key, String(value));
  }
}
