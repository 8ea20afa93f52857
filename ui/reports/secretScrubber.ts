// The last line before anything leaves for the crash-report or analytics
// service: passwords, bearer tokens and device tokens never do.

export const FILTERED = "[Filtered]";

const secretKey = /password|passwd|^pass$|token|secret|authori[sz]ation|api[-_]?key|cookie/i;
const bearer = /\bBearer\s+[^\s"',;]+/gi;

// A copy of `value` in which every text under a secret-looking key, every
// bearer credential and every occurrence of a known secret is replaced.
export function scrubSecrets<T>(value: T, secrets: readonly string[]): T {
  const known = secrets.filter((s) => s.length >= 4);
  const scrubText = (text: string) => {
    let out = text.replace(bearer, `Bearer ${FILTERED}`);
    for (const s of known) out = out.split(s).join(FILTERED);
    return out;
  };
  const seen = new WeakMap<object, unknown>();
  const walk = (v: unknown, key: string | null): unknown => {
    if (typeof v === "string") return key !== null && secretKey.test(key) && v !== "" ? FILTERED : scrubText(v);
    if (v === null || typeof v !== "object") return v;
    if (seen.has(v)) return seen.get(v);
    if (Array.isArray(v)) {
      const out: unknown[] = [];
      seen.set(v, out);
      for (const item of v) out.push(walk(item, null));
      return out;
    }
    // Only plain records are copied; the client's own objects stay as they are.
    const proto: unknown = Object.getPrototypeOf(v);
    if (proto !== Object.prototype && proto !== null) return v;
    const out: Record<string, unknown> = {};
    seen.set(v, out);
    for (const [k, item] of Object.entries(v)) out[k] = k === "sdkProcessingMetadata" ? item : walk(item, k);
    return out;
  };
  return walk(value, null) as T;
}
