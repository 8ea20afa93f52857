// What the network checks in every request body: the caller's keys first,
// then the envelope the client adds, in its fixed order and formats.

export const ENVELOPE_KEYS = [
  "request_id",
  "time_request",
  "lang",
  "client_info",
  "timezone",
  "timeZoneOffset",
  "timeZoneMiniSeconds",
  "device",
] as const;

export const DEVICE_INFO_KEYS = [
  "platform",
  "arch",
  "eol",
  "exeExtension",
  "family",
  "hostname",
  "locale",
  "type",
  "version",
  "isPhysicalDevice",
  "device",
  "identifierForVendor",
] as const;

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const SHORT_LANG = /^(zh-[A-Za-z]{2,4}|[a-z]{2,3})$/;
const FULL_LANG = /^[a-z]{2,3}(-[A-Za-z0-9]{2,8})*$/;
const OFFSET = /^(\d{2}):([0-5]\d)$/;

export type Check = (value: unknown) => string | null;

export const isText: Check = (v) => (typeof v === "string" ? null : "must be a text");
export const isNonEmptyText: Check = (v) => (typeof v === "string" && v !== "" ? null : "must be a non-empty text");
export const isAnything: Check = (v) => (v === undefined ? "is missing" : null);
export const isExactly =
  (expected: unknown): Check =>
  (v) =>
    v === expected ? null : `must be ${JSON.stringify(expected)}`;

export type CallerKey = { key: string; check: Check };

export type Fields = Array<[string, unknown]>;

// The device description, also when it arrives as JSON text (multipart).
export function checkDeviceInfo(value: unknown): string[] {
  if (value === null) return [];
  if (typeof value !== "object" || Array.isArray(value)) return ["client_info must be an object or null"];
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  if (keys.join(",") !== DEVICE_INFO_KEYS.join(",")) {
    return [`client_info keys must be ${DEVICE_INFO_KEYS.join(",")} in this order, got ${keys.join(",")}`];
  }
  const problems: string[] = [];
  for (const key of ["platform", "arch", "eol", "exeExtension", "family", "hostname", "type", "version", "identifierForVendor"]) {
    if (typeof record[key] !== "string") problems.push(`client_info.${key} must be a text`);
  }
  if (record.locale !== null && typeof record.locale !== "string") problems.push("client_info.locale must be a text or null");
  if (record.isPhysicalDevice !== false) problems.push("client_info.isPhysicalDevice must be false");
  if (record.device !== null) problems.push("client_info.device must be null");
  return problems;
}

function checkOffsetPair(offset: unknown, millis: unknown): string[] {
  const problems: string[] = [];
  const match = typeof offset === "string" ? OFFSET.exec(offset) : null;
  if (!match) problems.push("timeZoneOffset must be HH:MM");
  if (typeof millis !== "number" || !Number.isInteger(millis)) problems.push("timeZoneMiniSeconds must be a whole number");
  if (match && typeof millis === "number") {
    const expected = (Number(match[1]) * 60 + Number(match[2])) * 60000;
    if (Math.abs(millis) !== expected) problems.push("timeZoneOffset and timeZoneMiniSeconds disagree");
  }
  return problems;
}

// form: "json" bodies carry typed values and the short language; "multipart"
// forms carry texts only and the full language tag.
export function checkEnvelope(fields: Fields, caller: CallerKey[], form: "json" | "multipart"): string[] {
  const problems: string[] = [];
  const names = fields.map(([k]) => k);
  const envelopeNames = names.filter((k) => (ENVELOPE_KEYS as readonly string[]).includes(k));
  const callerNames = names.filter((k) => !(ENVELOPE_KEYS as readonly string[]).includes(k));

  const wantedCaller = caller.map((c) => c.key);
  if (callerNames.join(",") !== wantedCaller.join(",")) {
    problems.push(`body keys before the envelope must be [${wantedCaller.join(",")}], got [${callerNames.join(",")}]`);
  }
  const hasDevice = envelopeNames.includes("device");
  const wantedEnvelope = ENVELOPE_KEYS.filter((k) => k !== "device" || hasDevice);
  if (envelopeNames.join(",") !== wantedEnvelope.join(",")) {
    problems.push(`envelope keys must be ${wantedEnvelope.join(",")} in this order, got ${envelopeNames.join(",")}`);
  }
  const firstEnvelope = names.findIndex((k) => (ENVELOPE_KEYS as readonly string[]).includes(k));
  if (firstEnvelope >= 0 && names.slice(firstEnvelope).some((k) => !(ENVELOPE_KEYS as readonly string[]).includes(k))) {
    problems.push("the envelope must come after the caller's keys");
  }
  const value = new Map(fields);
  for (const { key, check } of caller) {
    if (!value.has(key)) continue;
    const problem = check(value.get(key));
    if (problem) problems.push(`${key} ${problem}`);
  }
  if (envelopeNames.length === 0) return problems;

  const requestId = value.get("request_id");
  if (typeof requestId !== "string" || !UUID_V4.test(requestId)) problems.push("request_id must be a lower-case UUID v4");
  const time = value.get("time_request");
  if (typeof time !== "string" || !/^\d{1,16}$/.test(time)) problems.push("time_request must be decimal digits");
  const lang = value.get("lang");
  const langForm = form === "json" ? SHORT_LANG : FULL_LANG;
  if (typeof lang !== "string" || !langForm.test(lang)) {
    problems.push(form === "json" ? "lang must be a short language code" : "lang must be a full language tag");
  }
  let clientInfo = value.get("client_info");
  if (form === "multipart") {
    try {
      clientInfo = typeof clientInfo === "string" ? JSON.parse(clientInfo) : Symbol("bad");
    } catch {
      clientInfo = Symbol("bad");
    }
  }
  if (typeof clientInfo === "symbol") problems.push("client_info must be the JSON text of the device description");
  else problems.push(...checkDeviceInfo(clientInfo));
  const zone = value.get("timezone");
  if (typeof zone !== "string" || zone === "") problems.push("timezone must be a time-zone name");
  let millis = value.get("timeZoneMiniSeconds");
  if (form === "multipart") millis = typeof millis === "string" && /^-?\d+$/.test(millis) ? Number(millis) : "bad";
  problems.push(...checkOffsetPair(value.get("timeZoneOffset"), millis));
  if (hasDevice) {
    const device = value.get("device");
    if (typeof device !== "string" || device === "") problems.push("device must be a non-empty text when present");
  }
  return problems;
}
