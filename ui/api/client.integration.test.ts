// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://localhost:1420/"}
// The page's origin in the development server: localnet's CORS rules accept
// it as they accept the shell's own.
import { beforeEach, describe, expect, it } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import { localnetForFile } from "../test/localnet";
import { configurePage } from "../test/signedInPage";
import { installSigningBridge } from "../test/signingBridge";
import { getAppConfig } from "./appConfig";
import { post, stallLimits } from "./client";
import type { EnvConfig } from "./config";
import { getErrorMessage } from "./errors";
import { getMemberInfo } from "./memberInfo";
import { registerDevice } from "./registerDevice";

const net = localnetForFile();
let bridge: ReturnType<typeof installSigningBridge>;

const configure = (overrides: Partial<EnvConfig> = {}) => configurePage(net(), overrides);

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("the request succeeded");
}

beforeEach(async () => {
  useAppStore.setState(initialAppState);
  bridge = installSigningBridge(net().env.SIGNING_KEY_ZEVA_AI_PRODUCTION);
  configure();
  stallLimits.request = 30_000;
});

describe("the API client against localnet", () => {
  it("sends signed bodies that the network accepts, with and without a device token", async () => {
    useAppStore.getState().setAppVersion("0.2.2");
    const { device } = await registerDevice();
    expect(device).toBeTruthy();
    useAppStore.getState().setDevice(device);
    await getAppConfig();
    const seen = (await net().requests()).filter((r) => r.method === "POST");
    expect(seen.map((r) => [r.path, r.status, r.problems])).toEqual([
      ["/v2/api/init/register-device", 200, []],
      ["/v2/api/init/app-config", 200, []],
    ]);
    const first = JSON.parse(seen[0].body) as Record<string, unknown>;
    const second = JSON.parse(seen[1].body) as Record<string, unknown>;
    expect("device" in first).toBe(false);
    expect(second.device).toBe(device);
    // The signed text is the body sent, byte for byte.
    const signed = bridge.calls.filter((c) => c.cmd === "generate_signature").map((c) => c.args.data);
    expect(signed).toEqual(seen.map((r) => r.body));
    const headers = Object.fromEntries(seen[1].headers.map(([k, v]) => [k.toLowerCase(), v]));
    expect(headers.appversion).toBe("0.2.2");
    expect(headers.authorization).toBeUndefined();
  });

  it("signs the member out of the page on a 401", async () => {
    const { accessToken } = await net().issueToken();
    bridge.records.set("accessToken", accessToken);
    useAppStore.getState().setAccessToken(accessToken);
    expect((await getMemberInfo()).accountId).toBe(net().info.members[0].accountId);
    await net().expireToken(accessToken);
    const error = await failure(getMemberInfo());
    expect(getErrorMessage(error)).not.toBe("Unknown error");
    expect(useAppStore.getState().accessToken).toBeNull();
    expect(bridge.records.has("accessToken")).toBe(false);
  });

  it("keeps the member who signed in while a request under the earlier token was under way", async () => {
    const { accessToken: earlier } = await net().issueToken();
    const { accessToken: later } = await net().issueToken();
    await net().expireToken(earlier);
    useAppStore.getState().setAccessToken(earlier);
    // The other member signs in while the request, its token already set,
    // waits for its signature.
    const shell = window.__zeva_ipc!;
    const invoke = shell.invoke.bind(shell);
    shell.invoke = async (cmd, args) => {
      if (cmd === "generate_signature" && useAppStore.getState().accessToken === earlier) {
        bridge.records.set("accessToken", later);
        useAppStore.getState().setAccessToken(later);
      }
      return invoke(cmd, args);
    };
    const error = await failure(getMemberInfo());
    expect(getErrorMessage(error)).toBe("Remote message: Access token expired");
    expect(useAppStore.getState().accessToken).toBe(later);
    expect(bridge.records.get("accessToken")).toBe(later);
    // The later member's own requests go on.
    expect((await getMemberInfo()).accountId).toBe(net().info.members[0].accountId);
  });

  it.each([
    [{ status: 400, detail: "bad envelope" }, "Remote detail: bad envelope"],
    [{ status: 409, message: "already registered" }, "Remote message: already registered"],
    [{ status: 503 }, "Service Unavailable"],
    [{ status: 429 }, "Unknown error"],
    [{ drop: true }, "Service Unavailable"],
  ])("turns the failure %j into %j", async (fault, text) => {
    await net().setFault("/v2/api/init/app-config", fault);
    expect(getErrorMessage(await failure(getAppConfig()))).toBe(text);
  });

  it("gives up on a server that never answers", async () => {
    stallLimits.request = 800;
    await net().setFault("/v2/api/init/app-config", { hang: true });
    const started = Date.now();
    expect(getErrorMessage(await failure(getAppConfig()))).toBe("Request Timeout");
    expect(Date.now() - started).toBeLessThan(10_000);
  });

  it("reads a malformed reply as a failure, not as data", async () => {
    await net().setFault("/v2/api/init/register-device", { malformed: true });
    expect(getErrorMessage(await failure(registerDevice()))).toMatch(/^\n/);
  });

  it("sends nothing in clear to another computer", async () => {
    configure({ ZEVA_AI_BASE_URL: "http://api.example.com" });
    const error = await failure(post("/v2/api/init/app-config", {}));
    expect(getErrorMessage(error)).toBe("Refused to reach api.example.com without encryption: use https");
    expect(bridge.calls.some((c) => c.cmd === "generate_signature")).toBe(false);
    expect(await net().requests()).toEqual([]);
  });
});
