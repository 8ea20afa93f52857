// The layout's job socket against localnet's: what the service hears of the
// enabled model types.
import { act, renderHook } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import { initialJobState, useJobStore } from "../state/jobStore";
import { type Localnet, startLocalnet } from "../test/localnet";
import { until } from "../test/until";
import { SocketClient } from "./SocketClient";
import { useJobSocket } from "./useJobSocket";

let net: Localnet;
const shown: Array<{ unmount: () => void }> = [];

const registered = async () => (await net.registers()).map((r) => r.payload);

beforeAll(async () => {
  net = await startLocalnet();
  window.config = net.env as never;
});

afterAll(async () => {
  await net?.stop();
});

beforeEach(() => {
  useAppStore.setState({ ...initialAppState, device: "dev_integration" });
  useJobStore.setState(initialJobState());
});

afterEach(async () => {
  for (const view of shown.splice(0)) act(() => view.unmount());
  vi.restoreAllMocks();
  await until("no job socket left", async () => (await net.sockets("job")).length === 0);
  await net.reset();
});

describe("useJobSocket", () => {
  it("tells a change of the models that lands in the same render as the connection", async () => {
    const connect = vi.spyOn(SocketClient.prototype, "connect");
    const view = renderHook(({ types }) => useJobSocket(true, types), { initialProps: { types: ["TEXT"] } });
    shown.push(view);
    const client = connect.mock.contexts[0] as SocketClient;
    // Heard after the layout's own "connect": the new types and the
    // connected status render together.
    client.socket.on("connect", () => view.rerender({ types: ["TEXT", "IMAGE"] }));
    await until("the second register", async () => (await registered()).length === 2);
    expect(await registered()).toEqual(['{"models":["TEXT"]}', '{"models":["TEXT","IMAGE"]}']);
    expect(view.result.current).toBe("connected");
  });

  it("tells the types again after a change while connected, and not when they stay", async () => {
    const view = renderHook(({ types }) => useJobSocket(true, types), { initialProps: { types: ["TEXT"] } });
    shown.push(view);
    await until("the first register", async () => (await registered()).length === 1);
    view.rerender({ types: ["TEXT"] });
    view.rerender({ types: [] });
    await until("the second register", async () => (await registered()).length === 2);
    expect(await registered()).toEqual(['{"models":["TEXT"]}', '{"models":[]}']);
  });
});
