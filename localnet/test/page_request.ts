// Requests built the way the page builds them: caller keys, then the
// envelope, compact JSON, the "ZEVA_AI" signature of the exact text and the
// fixed client headers.
import { randomUUID } from "node:crypto";
import { signHex } from "../src/signature.ts";
import type { Settings } from "../src/settings.ts";

export const DEVICE_INFO = {
  platform: "linux",
  arch: "x86_64",
  eol: "\n",
  exeExtension: "",
  family: "unix",
  hostname: "test-host",
  locale: "en-US",
  type: "linux",
  version: "6.1",
  isPhysicalDevice: false,
  device: null,
  identifierForVendor: "ABCDEF01-2345-6789-ABCD-EF0123456789",
};

export function envelope(device?: string): Record<string, unknown> {
  const out: Record<string, unknown> = {
    request_id: randomUUID(),
    time_request: String(Date.now()),
    lang: "en",
    client_info: DEVICE_INFO,
    timezone: "Asia/Kolkata",
    timeZoneOffset: "05:30",
    timeZoneMiniSeconds: 19800000,
  };
  if (device !== undefined) out.device = device;
  return out;
}

export function headers(settings: Settings, body: string, token?: string): Record<string, string> {
  const h: Record<string, string> = {
    "Content-Type": "application/json",
    Signal: signHex(settings.SIGNING_KEY_ZEVA_AI_PRODUCTION, body),
    Apikey: settings.ZEVA_AI_API_KEY,
    "Account-Service-Name": settings.ACCOUNT_SERVICE_NAME,
    appPlatform: "windows",
    appVersionNumber: "1",
    "zeva-ai-network": settings.CLIENT_IDENTIFIER,
    appVersion: "0.2.2",
  };
  if (token) h.Authorization = `Bearer ${token}`;
  return h;
}

export type Sent = { status: number; body: { status?: number; message?: string; data?: unknown } };

export async function post(
  base: string,
  settings: Settings,
  path: string,
  caller: Record<string, unknown> = {},
  opts: { token?: string; device?: string; text?: string; headers?: Record<string, string | undefined> } = {},
): Promise<Sent> {
  const text = opts.text ?? JSON.stringify({ ...caller, ...envelope(opts.device) });
  const h = { ...headers(settings, text, opts.token), ...opts.headers };
  for (const [k, v] of Object.entries(h)) if (v === undefined) delete h[k];
  const res = await fetch(base + path, { method: "POST", headers: h as Record<string, string>, body: text });
  return { status: res.status, body: (await res.json()) as Sent["body"] };
}
