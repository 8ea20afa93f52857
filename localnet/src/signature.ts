// The request signature: HMAC-SHA256 over the exact body bytes, lower-case
// hex for the network's API, padded Base64 for the account API.
import { createHmac, timingSafeEqual } from "node:crypto";

export function signHex(key: string, body: Buffer | string): string {
  return createHmac("sha256", Buffer.from(key, "utf8")).update(body).digest("hex");
}

export function signBase64(key: string, body: Buffer | string): string {
  return createHmac("sha256", Buffer.from(key, "utf8")).update(body).digest("base64");
}

export function sameText(a: string, b: string): boolean {
  const x = Buffer.from(a, "utf8");
  const y = Buffer.from(b, "utf8");
  return x.length === y.length && timingSafeEqual(x, y);
}
