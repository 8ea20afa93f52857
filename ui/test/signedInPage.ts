// The page as the shell starts it against localnet, for the integration
// tests: its settings, and a member signed in with the shell standing in
// through a signing bridge.
import type { EnvConfig } from "../api/config";
import { initialAppState, useAppStore } from "../state/appStore";
import type { Localnet } from "./localnet";
import { installSigningBridge } from "./signingBridge";

export function configurePage(net: Localnet, overrides: Partial<EnvConfig> = {}): void {
  window.config = { ...(net.env as unknown as EnvConfig), ENV: "PRODUCTION", ...overrides };
  Object.defineProperty(window, "__zeva_settings", {
    value: { CLIENT_IDENTIFIER: net.env.CLIENT_IDENTIFIER },
    configurable: true,
  });
}

// A member of localnet signed in; `handlers` answer further native commands.
export async function signInPage(
  net: Localnet,
  handlers: Parameters<typeof installSigningBridge>[1] = {},
): Promise<ReturnType<typeof installSigningBridge>> {
  const { accessToken } = await net.issueToken();
  useAppStore.setState({ ...initialAppState, accessToken });
  configurePage(net);
  return installSigningBridge(net.env.SIGNING_KEY_ZEVA_AI_PRODUCTION, handlers);
}
