import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { createElement, type ReactNode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { getLoginQr } from "../../api/loginQr";
import { registerDevice } from "../../api/registerDevice";
import "../../i18n/i18n";
import { initialAppState, useAppStore } from "../../state/appStore";
import { useNotifications } from "../../state/notifications";
import { type Localnet, startLocalnet } from "../../test/localnet";
import { configurePage } from "../../test/signedInPage";
import { installSigningBridge } from "../../test/signingBridge";
import { testQueryClient } from "../../test/testQueryClient";
import { useHandleReceiveToken } from "./useHandleReceiveToken";
import { useLoginSocket } from "./useLoginSocket";

let net: Localnet;
let bridge: ReturnType<typeof installSigningBridge>;

function wrapper({ children }: { children: ReactNode }) {
  const client = testQueryClient();
  return createElement(QueryClientProvider, { client }, children);
}

const token = async (member: string) => ((await net.issueToken(member)) as { accessToken: string }).accessToken;

beforeAll(async () => {
  net = await startLocalnet();
});
afterAll(async () => {
  await net?.stop();
});
beforeEach(async () => {
  await net.reset(true);
  useAppStore.setState(initialAppState);
  useNotifications.setState({ notices: [] });
  bridge = installSigningBridge(net.env.SIGNING_KEY_ZEVA_AI_PRODUCTION);
  configurePage(net);
});
afterEach(() => cleanup());

describe("token hand-over against localnet", () => {
  it("stores the token whose member it fetched, also when two overlap", async () => {
    const [first, second] = net.info.members;
    const { result } = renderHook(() => useHandleReceiveToken(), { wrapper });
    const a = await token(first.accountId);
    const b = await token(second.accountId);
    await act(async () => {
      await Promise.allSettled([result.current.mutateAsync({ accessToken: a }), result.current.mutateAsync({ accessToken: b })]);
    });
    const app = useAppStore.getState();
    expect(app.memberInfo?.accountId).toBe(first.accountId);
    expect(app.accessToken).toBe(a);
    expect(bridge.records.get("accessToken")).toBe(a);
  });

  it("a refused token restores the one held before and says so", async () => {
    const stale = await token(net.info.members[0].accountId);
    await net.expireToken(stale);
    useAppStore.setState({ accessToken: null });
    const { result } = renderHook(() => useHandleReceiveToken(), { wrapper });
    await act(async () => {
      await result.current.mutateAsync({ accessToken: stale }).catch(() => undefined);
    });
    expect(useAppStore.getState().accessToken).toBeNull();
    expect(useAppStore.getState().memberInfo).toBeNull();
    expect(bridge.records.has("accessToken")).toBe(false);
    const [notice] = useNotifications.getState().notices;
    expect(notice.kind).toBe("error");
    expect(notice.text).toMatch(/^Sign-in failed: /);
    expect(notice.text).not.toContain("undefined");
  });

  it("a link's token asks for its member with that token, and nothing holds it before yes", async () => {
    const [member] = net.info.members;
    const candidate = await token(member.accountId);
    const seen: unknown[] = [];
    const { result } = renderHook(
      () =>
        useHandleReceiveToken(async (m) => {
          seen.push([m.accountId, useAppStore.getState().accessToken, bridge.records.has("accessToken")]);
          return false;
        }),
      { wrapper },
    );
    await act(async () => {
      await expect(result.current.mutateAsync({ accessToken: candidate })).resolves.toBe("declined");
    });
    expect(seen).toEqual([[member.accountId, null, false]]);
    expect(useAppStore.getState()).toMatchObject({ accessToken: null, memberInfo: null });
  });

  it("a scanned code reaches the view over its login socket, which closes at unmount", async () => {
    useAppStore.getState().setAppVersion("0.2.2");
    useAppStore.getState().setDevice((await registerDevice()).device);
    const { deviceQRCode } = await getLoginQr();
    const received: unknown[] = [];
    const { unmount } = renderHook(() => useLoginSocket((payload) => received.push(payload)));
    await waitFor(async () => expect(await net.sockets("login")).toHaveLength(1), { timeout: 10_000 });
    const scanned = (await net.scanQr(net.info.members[0].accountId, deviceQRCode)) as { accessToken: string };
    await waitFor(() => expect(received).toEqual([{ accessToken: scanned.accessToken }]));
    unmount();
    await waitFor(async () => expect(await net.sockets("login")).toHaveLength(0), { timeout: 10_000 });
  });
});
