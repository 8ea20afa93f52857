// The socket client against localnet's job socket: the credentials and the
// device token in the connect packet, the extra headers on the polling
// requests, a connection of its own per client, and reconnection without end,
// also after the service refused the connect packet.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import { type Localnet, startLocalnet } from "../test/localnet";
import { until } from "../test/until";
import { SocketClient, reconnection } from "./SocketClient";
import { jobSocketHeaders, registration } from "./jobSocketMessages";

let net: Localnet;
const made: SocketClient[] = [];
const saved = { ...reconnection };

function jobClient(options: { autoConnect?: boolean; password?: string } = {}): SocketClient {
  const env = net.env;
  const client = new SocketClient(
    env.JOB_LOG_SOCKET_URL,
    env.JOB_LOG_SOCKET_USERNAME,
    options.password ?? env.JOB_LOG_SOCKET_PASSWORD,
    options.autoConnect ?? true,
    jobSocketHeaders(useAppStore.getState().device, "id-of-this-pc", "0.2.2"),
  );
  made.push(client);
  return client;
}

beforeAll(async () => {
  net = await startLocalnet();
  window.config = net.env as never;
});

afterAll(async () => {
  await net?.stop();
});

beforeEach(() => {
  useAppStore.setState({ ...initialAppState, device: "dev_integration" });
  Object.assign(reconnection, { delayMs: 100, delayMaxMs: 400 });
});

afterEach(async () => {
  for (const c of made.splice(0)) c.disconnect();
  Object.assign(reconnection, saved);
  await net.clearFaults();
  await until("no job socket left", async () => (await net.sockets("job")).length === 0);
});

describe("SocketClient", () => {
  it("sends the credentials, the device token and the extra headers", async () => {
    const client = jobClient();
    await until("the connection", () => client.socket.connected);
    const [connection] = await net.sockets("job");
    expect(connection.deviceToken).toBe("dev_integration");
    expect(connection.headers).toEqual({
      "my-platform": "windows",
      "identifier-for-vendor": "id-of-this-pc",
      "device-token": "dev_integration",
      "app-version": "0.2.2",
    });
    const [event] = await net.socketEvents({ socket: "job", event: "connect" });
    expect(event.problems).toEqual([]);
  });

  it("opens no connection without autoConnect until told, and stays closed after disconnect", async () => {
    const client = jobClient({ autoConnect: false });
    await new Promise((r) => setTimeout(r, 300));
    expect(await net.sockets("job")).toEqual([]);
    client.connect();
    await until("the connection", () => client.socket.connected);
    client.disconnect();
    await until("the disconnection", async () => (await net.sockets("job")).length === 0);
    await new Promise((r) => setTimeout(r, 600));
    expect(client.socket.connected).toBe(false);
    expect(await net.sockets("job")).toEqual([]);
  });

  it("gives every client a connection of its own", async () => {
    const a = jobClient();
    const b = jobClient();
    await until("both connections", () => a.socket.connected && b.socket.connected);
    expect(a.socket.io).not.toBe(b.socket.io);
    expect(await net.sockets("job")).toHaveLength(2);
    a.disconnect();
    await until("one connection left", async () => (await net.sockets("job")).length === 1);
    expect(b.socket.connected).toBe(true);
  });

  it("tries again after the service refused the connect packet, without end", async () => {
    await net.setFault("socket:job", { refuseAuth: true, times: 4 });
    const client = jobClient();
    let refusals = 0;
    client.socket.on("connect_error", () => refusals++);
    await until("the connection after the refusals", () => client.socket.connected);
    expect(refusals).toBe(4);
  });

  it("keeps trying with a wrong password until stopped", async () => {
    const client = jobClient({ password: "wrong" });
    let refusals = 0;
    client.socket.on("connect_error", () => refusals++);
    await until("several refusals", () => refusals >= 3);
    client.disconnect();
    const seen = refusals;
    await new Promise((r) => setTimeout(r, 800));
    expect(refusals).toBe(seen);
  });

  it("registers again after every reconnection", async () => {
    const client = jobClient({ autoConnect: false });
    client.socket.on("connect", () => client.socket.emit("register", registration(["TEXT", "IMAGE"]).payload));
    client.connect();
    await until("the first register", async () => (await net.registers()).length === 1);
    const first = (await net.sockets("job"))[0].id;
    await net.control("POST", "/sockets/disconnect", { kind: "job" });
    await until("the second register", async () => (await net.registers()).length === 2);
    const registers = await net.registers();
    expect(registers.map((r) => r.payload)).toEqual(['{"models":["TEXT","IMAGE"]}', '{"models":["TEXT","IMAGE"]}']);
    expect(registers[1].socketId).not.toBe(first);
    expect(registers.every((r) => r.problems.length === 0)).toBe(true);
  });

  it("also reconnects after the service closed the connection itself", async () => {
    await net.setFault("socket:job", { dropSocket: true, times: 1 });
    const client = jobClient();
    const connects: number[] = [];
    client.socket.on("connect", () => connects.push(Date.now()));
    await until("the second connection", () => connects.length === 2 && client.socket.connected);
  });
});
