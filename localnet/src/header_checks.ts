// What the network checks in the headers of every request: the fixed client
// headers and the signature over the exact body bytes.
import type { IncomingHttpHeaders } from "node:http";
import type { Settings } from "./settings.ts";
import { sameText, signHex } from "./signature.ts";

export type Refusal = { status: number; message: string };

function header(headers: IncomingHttpHeaders, name: string): string | undefined {
  const value = headers[name];
  return Array.isArray(value) ? value.join(",") : value;
}

// The first refusal, or null when the headers are right. `raw` is the body as
// received; multipart forms are signed over the two characters "{}".
export function checkHeaders(
  headers: IncomingHttpHeaders,
  raw: Buffer,
  settings: Settings,
  form: "json" | "multipart",
): Refusal | null {
  const contentType = header(headers, "content-type") ?? "";
  if (form === "json" && !/^application\/json(\s*;.*)?$/i.test(contentType)) {
    return { status: 415, message: "Content-Type must be application/json" };
  }
  if (form === "multipart" && !/^multipart\/form-data;\s*boundary=/i.test(contentType)) {
    return { status: 415, message: "Content-Type must be multipart/form-data with a boundary" };
  }
  if (header(headers, "apikey") !== settings.ZEVA_AI_API_KEY) return { status: 403, message: "Invalid API key" };
  if (header(headers, "account-service-name") !== settings.ACCOUNT_SERVICE_NAME) {
    return { status: 403, message: "Unknown service name" };
  }
  const client = header(headers, "zeva-ai-network");
  if (client !== settings.CLIENT_IDENTIFIER || !/^[0-9a-f]{18}$/.test(client)) {
    return { status: 403, message: "Unknown client" };
  }
  if (header(headers, "appplatform") !== "windows") return { status: 400, message: "appPlatform must be windows" };
  if (header(headers, "appversionnumber") !== "1") return { status: 400, message: "appVersionNumber must be 1" };
  if (!/^\d+\.\d+\.\d+$/.test(header(headers, "appversion") ?? "")) {
    return { status: 400, message: "appVersion must be a version number" };
  }
  const signal = header(headers, "signal");
  if (!signal) return { status: 403, message: "Missing signature" };
  if (!/^[0-9a-f]{64}$/.test(signal)) return { status: 403, message: "Malformed signature" };
  const expected = signHex(settings.SIGNING_KEY_ZEVA_AI_PRODUCTION, form === "multipart" ? "{}" : raw);
  if (!sameText(signal, expected)) return { status: 403, message: "Invalid signature" };
  return null;
}

// "Bearer <token>" or nothing.
export function bearerToken(headers: IncomingHttpHeaders): string | null | undefined {
  const value = header(headers, "authorization");
  if (value === undefined) return undefined;
  const match = /^Bearer (\S+)$/.exec(value);
  return match ? match[1] : null;
}
