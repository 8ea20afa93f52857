// The sign-in page's rules: what counts as a valid identifier and password,
// the sign-in body, the login-link format and the account pages' addresses.

export type IdentifierKind = "email" | "phone";

// Characters other than white space and the at sign, an at sign, then a
// domain with at least one full stop between non-empty parts.
const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const phonePattern = /^[0-9]{10}$/;

export function isValidIdentifier(kind: IdentifierKind, text: string): boolean {
  return kind === "email" ? emailPattern.test(text) : phonePattern.test(text);
}

export function isValidPassword(text: string): boolean {
  return text.length >= 6;
}

export interface LoginRequestInput {
  kind: IdentifierKind;
  identifier: string;
  password: string;
  language: string;
  now: number;
  requestId: string;
}

// The compact JSON text of the sign-in body; the key order is part of the
// signed text: password, lang, timeRequest, request_id, then email or phone.
export function loginRequestText(input: LoginRequestInput): string {
  const body: Record<string, string> = {
    password: input.password,
    lang: input.language,
    timeRequest: String(input.now),
    request_id: input.requestId,
  };
  body[input.kind] = input.identifier;
  return JSON.stringify(body);
}

// True outside production, also when the configuration is missing.
export function isBeta(env: string | undefined): boolean {
  return env !== "PRODUCTION";
}

// The token of a login link zeva-ai-desktop://login/callback?token=..., or
// null for any other address.
export function loginLinkToken(address: string): string | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.protocol !== "zeva-ai-desktop:" || url.host !== "login" || url.pathname !== "/callback") return null;
  const token = url.searchParams.get("token");
  return token ? token : null;
}

// An account web page: the base (no trailing "/") joined to the path, with
// the three empty query parameters the account site expects.
export function accountPageUrl(base: string, path: "/password-reset/request" | "/register"): string {
  return `${base}${path}?continue=&redirect_url=&ref=`;
}
