import assert from "node:assert/strict";
import { after, afterEach, before, describe, test } from "node:test";
import { io, type Socket } from "socket.io-client";
import { parseCli } from "../src/cli.ts";
import { startLocalnet, type Running } from "../src/server.ts";

let net: Running;
const open: Socket[] = [];

before(async () => {
  net = await startLocalnet(parseCli(["--no-registry"]), {});
});
afterEach(() => {
  for (const s of open.splice(0)) s.disconnect();
  net.ctx.faults.clear();
});
after(() => net.stop());

const control = async (method: string, path: string, body?: unknown) => {
  const res = await fetch(`${net.ctx.urls.http}/__localnet${path}`, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await res.json()) as any;
};

type Auth = { service: string; username: string; password: string; deviceToken: string | null };

function jobAuth(change: Partial<Auth> = {}): Auth {
  const s = net.ctx.settings;
  return {
    service: s.ACCOUNT_SERVICE_NAME,
    username: s.JOB_LOG_SOCKET_USERNAME,
    password: s.JOB_LOG_SOCKET_PASSWORD,
    deviceToken: "dev_socket",
    ...change,
  };
}

function loginAuth(change: Partial<Auth> = {}): Auth {
  const s = net.ctx.settings;
  return {
    service: s.ACCOUNT_SERVICE_NAME,
    username: s.APP_SOCKET_USERNAME,
    password: s.APP_SOCKET_PASSWORD,
    deviceToken: "dev_login",
    ...change,
  };
}

// Connects as the page does (polling first, then WebSocket); answers the
// socket once connected, or the connect error's message.
function connect(url: string, auth: Auth): Promise<Socket | string> {
  const socket = io(url, {
    auth,
    path: "/socket.io",
    transports: ["polling", "websocket"],
    reconnection: false,
    timeout: 5000,
    extraHeaders: {
      "my-platform": "windows",
      "device-token": auth.deviceToken ?? "",
      "app-version": "0.2.2",
      "identifier-for-vendor": "id-1",
    },
  });
  open.push(socket);
  return new Promise((resolve) => {
    socket.once("connect", () => resolve(socket));
    socket.once("connect_error", (error) => resolve(error.message));
  });
}

const next = <T>(socket: Socket, event: string, ms = 3000) =>
  new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} within ${ms} ms`)), ms);
    socket.once(event, (value: T) => {
      clearTimeout(timer);
      resolve(value);
    });
  });

describe("job socket", () => {
  const cases: Array<[string, Partial<Auth>, string | null]> = [
    ["the right credentials", {}, null],
    ["a wrong password", { password: "nope" }, "wrong username or password"],
    ["another service", { service: "OTHER" }, "unknown service"],
    ["the login socket's user", { username: "x" }, "wrong username or password"],
    ["no device token", { deviceToken: null }, "a device token is required"],
  ];
  for (const [name, change, refusal] of cases) {
    test(`connects with ${name}: ${refusal ?? "accepted"}`, async () => {
      const result = await connect(net.ctx.urls.jobSocket, jobAuth(change));
      if (refusal === null) assert.equal(typeof result, "object");
      else assert.match(result as string, new RegExp(refusal));
    });
  }

  test("register is recorded per connection, an order is delivered", async () => {
    const socket = (await connect(net.ctx.urls.jobSocket, jobAuth({ deviceToken: "dev_reg" }))) as Socket;
    socket.emit("register", JSON.stringify({ models: ["TEXT_GENERATION"] }));
    await new Promise((r) => setTimeout(r, 200));
    const [conn] = (await control("GET", "/sockets?kind=job")).filter((c: any) => c.id === socket.id);
    assert.deepEqual(conn.models, ["TEXT_GENERATION"]);
    assert.equal(conn.headers["my-platform"], "windows");
    const registers = (await control("GET", "/registers")).filter((e: any) => e.socketId === socket.id);
    assert.deepEqual(
      registers.map((e: any) => e.payload),
      ['{"models":["TEXT_GENERATION"]}'],
    );

    const arriving = next<any>(socket, "new_order");
    const sent = await control("POST", "/orders", { kind: "inline", device: "dev_reg", reward: 0.7 });
    assert.deepEqual(sent.deliveredTo, [socket.id]);
    const order = await arriving;
    assert.equal(order.id, sent.order.id);
    assert.equal(typeof order.orderId, "string");
    assert.equal(order.reward, 0.7);
    assert.ok(order.dockerConfig.env.includes("JOB_MODE=inline"));
  });

  test("a register payload that is not the JSON text of {models} answers error", async () => {
    const socket = (await connect(net.ctx.urls.jobSocket, jobAuth())) as Socket;
    const error = next<{ message: string }>(socket, "error");
    socket.emit("register", { models: [] });
    assert.match((await error).message, /Invalid register payload/);
  });

  test("faults: refused auth, dropped socket, malformed and duplicate orders", async () => {
    await control("PUT", "/faults", { target: "socket:job", refuseAuth: true, times: 1 });
    assert.match((await connect(net.ctx.urls.jobSocket, jobAuth())) as string, /refused by a fault switch/);

    await control("PUT", "/faults", { target: "socket:job", dropSocket: true, times: 1 });
    const dropped = (await connect(net.ctx.urls.jobSocket, jobAuth())) as Socket;
    assert.equal(await next<string>(dropped, "disconnect"), "io server disconnect");

    const socket = (await connect(net.ctx.urls.jobSocket, jobAuth({ deviceToken: "dev_faults" }))) as Socket;
    await control("PUT", "/faults", { target: "socket:job", malformedOrder: true, times: 1 });
    const bad = next<any>(socket, "new_order");
    await control("POST", "/orders", { device: "dev_faults" });
    const malformed = await bad;
    assert.equal(typeof malformed.reward, "string");
    assert.equal("orderId" in malformed, false);

    await control("PUT", "/faults", { target: "socket:job", duplicateOrder: true, times: 1 });
    const seen: string[] = [];
    socket.on("new_order", (o: { id: string }) => seen.push(o.id));
    const { order } = await control("POST", "/orders", { device: "dev_faults" });
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(seen, [order.id, order.id]);
  });

  test("an order as JSON text and a raw payload", async () => {
    const socket = (await connect(net.ctx.urls.jobSocket, jobAuth({ deviceToken: "dev_text" }))) as Socket;
    const text = next<unknown>(socket, "new_order");
    await control("POST", "/orders", { device: "dev_text", asText: true });
    assert.equal(typeof (await text), "string");
    const raw = next<unknown>(socket, "new_order");
    await control("POST", "/orders", { device: "dev_text", raw: "{not json" });
    assert.equal(await raw, "{not json");
  });
});

describe("demo order timer", () => {
  test("sends orders only to sockets that registered a type the registry serves", async () => {
    const serving = (await connect(net.ctx.urls.jobSocket, jobAuth({ deviceToken: "dev_timer" }))) as Socket;
    const idle = (await connect(net.ctx.urls.jobSocket, jobAuth({ deviceToken: "dev_idle" }))) as Socket;
    serving.emit("register", JSON.stringify({ models: ["NO_SUCH_TYPE", "IMAGE_GENERATION"] }));
    idle.emit("register", JSON.stringify({ models: ["SPEECH"] }));
    let idleHeard = false;
    idle.on("new_order", () => (idleHeard = true));
    const arriving = next<{ dockerConfig: { image: string; env: string[] } }>(serving, "new_order");
    net.sockets.startOrderTimer(0.2);
    const order = await arriving;
    assert.match(order.dockerConfig.image, /\/zeva\/image-studio:1\.4\.0$/);
    assert.ok(order.dockerConfig.env.includes("JOB_MODE=file"));
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(idleHeard, false, "speech has no image");
  });
});

describe("login socket", () => {
  test("refuses the job socket's credentials and accepts a null device token", async () => {
    const s = net.ctx.settings;
    const refused = await connect(
      net.ctx.urls.loginSocket,
      loginAuth({ username: s.JOB_LOG_SOCKET_USERNAME, password: s.JOB_LOG_SOCKET_PASSWORD }),
    );
    assert.match(refused as string, /wrong username or password/);
    assert.equal(typeof (await connect(net.ctx.urls.loginSocket, loginAuth({ deviceToken: null }))), "object");
  });

  test("a scanned QR code reaches the device that asked for it with a working token", async () => {
    const mine = (await connect(net.ctx.urls.loginSocket, loginAuth({ deviceToken: "dev_qr" }))) as Socket;
    const other = (await connect(net.ctx.urls.loginSocket, loginAuth({ deviceToken: "dev_other" }))) as Socket;
    net.ctx.state.qrCodes.push({ code: "c0de", device: "dev_qr", at: new Date().toISOString(), scanned: false });
    let otherHeard = false;
    other.on("login_qr_response", () => (otherHeard = true));
    const answer = next<{ accessToken: string }>(mine, "login_qr_response");
    const scanned = await control("POST", "/qr/scan", { code: "c0de", member: "second@localnet.test" });
    assert.deepEqual(scanned.deliveredTo, [mine.id]);
    const { accessToken } = await answer;
    assert.equal(accessToken, scanned.accessToken);
    assert.equal(net.ctx.state.tokens.get(accessToken)?.accountId, "acc-second-0002");
    assert.equal(otherHeard, false);
  });
});
