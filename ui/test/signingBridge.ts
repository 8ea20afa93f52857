// A stand-in of the shell for integration tests: it signs request texts as
// the native half does (HMAC-SHA256, lower-case hex, with the network's
// signing key) and keeps the protected records in memory; `handlers`
// answer further commands (see nativeBridge.ts).
import { createHmac } from "node:crypto";

import { type BridgeCall, installBridge } from "./nativeBridge";

export function installSigningBridge(
  signingKey: string,
  handlers: Parameters<typeof installBridge>[0] = {},
): { calls: BridgeCall[]; records: Map<string, string> } {
  const records = new Map<string, string>();
  const { calls } = installBridge({
    ...handlers,
    generate_signature: ({ data }) => createHmac("sha256", signingKey).update(String(data)).digest("hex"),
    "plugin:secure-store|init": () => ({ persistent: true }),
    "plugin:secure-store|get": ({ key }) => records.get(String(key)) ?? null,
    "plugin:secure-store|insert": ({ key, value }) => {
      records.set(String(key), String(value));
      return null;
    },
    "plugin:secure-store|delete": ({ key }) => {
      records.delete(String(key));
      return null;
    },
  });
  return { calls, records };
}
