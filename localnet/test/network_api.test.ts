import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { parseCli } from "../src/cli.ts";
import { startLocalnet, type Running } from "../src/server.ts";
import { signHex } from "../src/signature.ts";
import { DEVICE_INFO, envelope, headers, post } from "./page_request.ts";

let net: Running;
let base: string;
const control = async (method: string, path: string, body?: unknown) => {
  const res = await fetch(`${base}/__localnet${path}`, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await res.json()) as any;
};

before(async () => {
  net = await startLocalnet(parseCli(["--no-registry"]), {});
  base = net.ctx.urls.http;
});
after(() => net.stop());

const s = () => net.ctx.settings;

describe("signature", () => {
  const text = JSON.stringify({ ...envelope() });
  const cases: Array<[string, (h: Record<string, string>) => void, string, number, string]> = [
    ["the signature of the exact bytes", () => {}, text, 200, "Success"],
    ["the same body re-serialised with spaces", () => {}, JSON.stringify(JSON.parse(text), null, 1), 403, "Invalid signature"],
    [
      "signed with the development key",
      (h) => (h.Signal = signHex(s().SIGNING_KEY_ZEVA_AI_DEVELOPMENT, text)),
      text,
      403,
      "Invalid signature",
    ],
    ["upper-case hex", (h) => (h.Signal = h.Signal.toUpperCase()), text, 403, "Malformed signature"],
    ["no signature", (h) => delete (h as Record<string, string | undefined>).Signal, text, 403, "Missing signature"],
  ];
  for (const [name, change, body, status, message] of cases) {
    test(name, async () => {
      const h = headers(s(), text);
      change(h);
      const res = await fetch(`${base}/v2/api/init/app-config`, { method: "POST", headers: h, body });
      const reply = (await res.json()) as { message: string };
      assert.equal(res.status, status);
      assert.equal(reply.message, message);
    });
  }

  test("a body beyond ASCII is checked over its UTF-8 bytes", async () => {
    const body = JSON.stringify({ ...envelope(), timezone: "Asia/Hồ_Chí_Minh" });
    const res = await fetch(`${base}/v2/api/init/app-config`, { method: "POST", headers: headers(s(), body), body });
    assert.equal(res.status, 200);
  });
});

describe("fixed headers", () => {
  const cases: Array<[string, string, string | undefined, number]> = [
    ["Apikey", "Apikey", "wrong", 403],
    ["Account-Service-Name", "Account-Service-Name", "OTHER", 403],
    ["zeva-ai-network", "zeva-ai-network", "00000000000000000a", 403],
    ["appPlatform", "appPlatform", "linux", 400],
    ["appVersionNumber", "appVersionNumber", "2", 400],
    ["appVersion", "appVersion", undefined, 400],
    ["Content-Type", "Content-Type", "text/plain", 415],
  ];
  for (const [name, header, value, status] of cases) {
    test(`a wrong ${name} is refused with ${status}`, async () => {
      const sent = await post(base, s(), "/v2/api/init/app-config", {}, { headers: { [header]: value } });
      assert.equal(sent.status, status);
      assert.equal(typeof sent.body.message, "string");
    });
  }
});

describe("envelope", () => {
  const good = () => ({ ...envelope("dev_x") });
  const reorder = (keys: string[], values: Record<string, unknown>) => Object.fromEntries(keys.map((k) => [k, values[k]]));
  const cases: Array<[string, () => Record<string, unknown>, string]> = [
    [
      "device before timezone",
      () => {
        const e = good();
        return reorder(
          ["request_id", "time_request", "lang", "client_info", "device", "timezone", "timeZoneOffset", "timeZoneMiniSeconds"],
          e,
        );
      },
      "envelope keys must be",
    ],
    [
      "lang missing",
      () => {
        const e = good();
        delete e.lang;
        return e;
      },
      "envelope keys must be",
    ],
    ["the full language tag in a JSON body", () => ({ ...good(), lang: "en-US" }), "lang must be a short language code"],
    [
      "a request id that is not a v4 UUID",
      () => ({ ...good(), request_id: "00000000-0000-1000-8000-000000000000" }),
      "request_id",
    ],
    ["time_request as a number", () => ({ ...good(), time_request: Date.now() }), "time_request"],
    ["an offset with a sign", () => ({ ...good(), timeZoneOffset: "+05:30" }), "timeZoneOffset must be HH:MM"],
    ["offset and milliseconds disagree", () => ({ ...good(), timeZoneMiniSeconds: 3600000 }), "disagree"],
    ["milliseconds as text", () => ({ ...good(), timeZoneMiniSeconds: "19800000" }), "timeZoneMiniSeconds"],
    ["device null instead of absent", () => ({ ...good(), device: null }), "device must be a non-empty text"],
    [
      "client_info keys in another order",
      () => {
        const { platform, arch, ...rest } = DEVICE_INFO;
        return { ...good(), client_info: { arch, platform, ...rest } };
      },
      "client_info keys must be",
    ],
    ["isPhysicalDevice true", () => ({ ...good(), client_info: { ...DEVICE_INFO, isPhysicalDevice: true } }), "isPhysicalDevice"],
  ];
  for (const [name, body, problem] of cases) {
    test(`refuses ${name}`, async () => {
      const text = JSON.stringify(body());
      const sent = await post(base, s(), "/v2/api/init/app-config", {}, { text });
      assert.equal(sent.status, 400);
      assert.match(sent.body.message ?? "", new RegExp(problem.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")));
    });
  }

  test("caller keys come before the envelope and are checked", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const after = JSON.stringify({ ...envelope(), type: "ALL" });
    assert.equal((await post(base, s(), "/api/v5/history/training", {}, { text: after, token })).status, 400);
    const wrongType = await post(base, s(), "/api/v3/ai/start-job", { auto: "true" }, { token });
    assert.equal(wrongType.status, 400);
    assert.match(wrongType.body.message ?? "", /auto must be true/);
    assert.equal((await post(base, s(), "/api/v5/history/training", { type: "ALL" }, { token })).status, 200);
  });

  test("a body without the envelope, or not JSON, is refused", async () => {
    assert.equal((await post(base, s(), "/v2/api/init/app-config", {}, { text: "{}" })).status, 400);
    assert.equal((await post(base, s(), "/v2/api/init/app-config", {}, { text: "not json" })).status, 400);
  });

  test("every request is recorded with its verdict", async () => {
    const { seq } = (await control("GET", "/requests")).at(-1);
    await post(base, s(), "/v2/api/init/app-config", {}, { text: JSON.stringify({ ...good(), lang: "xx-YY-ZZ" }) });
    const [record] = await control("GET", `/requests?since=${seq}&path=/v2/api/init/app-config`);
    assert.equal(record.status, 400);
    assert.deepEqual(record.problems, ["lang must be a short language code"]);
    assert.ok(record.headers.some(([name]: [string]) => name.toLowerCase() === "signal"));
  });
});

describe("bearer token", () => {
  test("missing, malformed, unknown and expired tokens answer 401; a valid one passes", async () => {
    const issued = await control("POST", "/tokens", { member: "demo@localnet.test" });
    const expired = await control("POST", "/tokens", { member: "demo@localnet.test" });
    await control("POST", "/tokens/expire", { token: expired.accessToken });
    const cases: Array<[string | undefined, Record<string, string>, number, string]> = [
      [undefined, {}, 401, "Missing access token"],
      [undefined, { Authorization: "Token abc" }, 401, "Malformed Authorization header"],
      ["lat_unknown", {}, 401, "Invalid access token"],
      [expired.accessToken, {}, 401, "Access token expired"],
      [issued.accessToken, {}, 200, "Success"],
    ];
    for (const [token, extra, status, message] of cases) {
      const sent = await post(base, s(), "/v2/api/member/info", {}, { token, headers: extra });
      assert.equal(sent.status, status, message);
      assert.equal(sent.body.message, message);
    }
  });

  test("a wrong token is refused also where none is needed", async () => {
    assert.equal((await post(base, s(), "/v2/api/init/app-config", {}, { token: "lat_nope" })).status, 401);
  });
});

describe("CORS", () => {
  const preflight = (origin: string, asked: string) =>
    fetch(`${base}/v2/api/member/info`, {
      method: "OPTIONS",
      headers: { Origin: origin, "Access-Control-Request-Method": "POST", "Access-Control-Request-Headers": asked },
    });
  const pageHeaders =
    "authorization,signal,apikey,account-service-name,appplatform,appversionnumber,zeva-ai-network,appversion,content-type";

  test("the page's origins and headers are allowed", async () => {
    for (const origin of ["app://localhost", "http://localhost:1420"]) {
      const res = await preflight(origin, pageHeaders);
      assert.equal(res.status, 204);
      assert.equal(res.headers.get("access-control-allow-origin"), origin);
      assert.match(res.headers.get("access-control-allow-headers") ?? "", /zeva-ai-network/);
    }
  });

  test("another origin or an unknown header is refused", async () => {
    const other = await preflight("http://evil.example", "signal");
    assert.equal(other.status, 403);
    assert.equal(other.headers.get("access-control-allow-origin"), null);
    assert.equal((await preflight("app://localhost", "signal,x-other")).status, 403);
  });

  test("answers, refusals included, carry the origin", async () => {
    const res = await fetch(`${base}/v2/api/member/info`, { method: "POST", headers: { Origin: "app://localhost" }, body: "{}" });
    assert.equal(res.status, 415);
    assert.equal(res.headers.get("access-control-allow-origin"), "app://localhost");
  });
});

describe("endpoints", () => {
  test("a registered device, the QR code and the member's data", async () => {
    const reg = await post(base, s(), "/v2/api/init/register-device");
    const device = (reg.body.data as { device: string }).device;
    assert.match(device, /^dev_[0-9a-f]{40}$/);
    const qr = await post(base, s(), "/v2/api/init/get-qr", {}, { device });
    assert.match((qr.body.data as { deviceQRCode: string }).deviceQRCode, /^[0-9a-f]{32}$/);
    const config = (await post(base, s(), "/v2/api/init/app-config", {}, { device })).body.data as any;
    assert.ok(config.aboutUsWebviewUrl.tabAboutUs.startsWith(base));
    for (const key of ["facebook", "x", "youtube", "telegramGlobalChannel"]) {
      assert.equal((await fetch(config.information[key])).status, 200);
    }
    const token = (await control("POST", "/tokens", { member: "second@localnet.test" })).accessToken;
    const info = (await post(base, s(), "/v2/api/member/info", {}, { device, token })).body.data as any;
    assert.equal(info.memberInfo.email, "second@localnet.test");
    assert.equal((await fetch(info.memberInfo.avatar)).headers.get("content-type"), "image/png");
  });

  test("the history covers the last 14 days with today and several kinds", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const data = (await post(base, s(), "/api/v5/history/training", { type: "ALL" }, { token })).body.data as any;
    assert.equal(data.chart.length, 14);
    const today = new Date();
    const label = `${String(today.getUTCDate()).padStart(2, "0")}/${String(today.getUTCMonth() + 1).padStart(2, "0")}`;
    assert.equal(data.chart.at(-1).date, label);
    assert.ok(new Set(data.histories.map((h: { type: string }) => h.type)).size >= 3);
    const sum = data.histories.reduce((t: number, h: { amount: number }) => t + h.amount, 0);
    assert.ok(Math.abs(sum - data.totalAmount) < 0.01);
  });

  test("a history of many jobs over many days, set through the control API", async () => {
    const token = (await control("POST", "/tokens", { member: "second@localnet.test" })).accessToken;
    try {
      const set = await control("POST", "/members/second@localnet.test/history", { count: 1000, days: 60 });
      assert.deepEqual(set, { accountId: "acc-second-0002", entries: 1000, days: 60, unreadable: 0 });
      const data = (await post(base, s(), "/api/v5/history/training", { type: "ALL" }, { token })).body.data as any;
      assert.equal(data.histories.length, 1000);
      assert.equal(data.chart.length, 60);
      const charted = data.chart.reduce((t: number, p: Record<string, number>) => t + p.text + p.image + p.audio + p.upscale, 0);
      assert.ok(Math.abs(charted - data.totalAmount) < 0.5, `${charted} against ${data.totalAmount}`);
      for (const bad of [{ count: -1, days: 60 }, { count: 10, days: 0 }, { days: "many" }]) {
        const res = await fetch(`${base}/__localnet/members/second@localnet.test/history`, {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify(bad),
        });
        assert.equal(res.status, 400, JSON.stringify(bad));
      }
    } finally {
      await control("POST", "/members/second@localnet.test/history", { days: 14 });
    }
  });

  test("the model list holds current, out-of-date, discontinued-to-be, impossible and default models", async () => {
    const items = ((await post(base, s(), "/api/v5/prompt-app/config-models")).body.data as any).items;
    const ids = items.map((m: { id: string }) => m.id);
    for (const id of [s().DEFAULT_MODEL_ID, "mdl-image-studio", "mdl-audio-clean", "mdl-legacy-upscaler", "mdl-video-giant"]) {
      assert.ok(ids.includes(id), id);
    }
    assert.ok(items.find((m: { id: string }) => m.id === "mdl-video-giant").config.gpu.vram.total > 100000);
    await control("POST", "/models/mdl-legacy-upscaler", { listed: false });
    const again = ((await post(base, s(), "/api/v5/prompt-app/config-models")).body.data as any).items;
    assert.ok(!again.some((m: { id: string }) => m.id === "mdl-legacy-upscaler"));
    await control("POST", "/models/mdl-legacy-upscaler", { listed: true });
  });

  test("a polled job comes without orderId; the inline completion credits once", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const before = (await control("GET", "/members/acc-demo-0001/balance")).balance;
    assert.equal((await post(base, s(), "/api/v3/ai/start-job", { auto: true }, { token })).status, 404);
    const { order } = await control("POST", "/jobs", { kind: "inline", reward: 1.25 });
    const polled = (await post(base, s(), "/api/v3/ai/start-job", { auto: true }, { token })).body.data as any;
    assert.equal(polled.id, order.id);
    assert.equal("orderId" in polled, false);
    const first = await post(base, s(), "/api/v3/ai/complete-job", { id: order.id, payload: "text" }, { token });
    assert.equal(first.status, 200);
    assert.equal((first.body.data as any).reward, 1.25);
    const second = await post(base, s(), "/api/v3/ai/complete-job", { id: order.id, payload: "text" }, { token });
    assert.equal(second.status, 409);
    const unknown = await post(base, s(), "/api/v3/ai/complete-job", { id: "job-none", payload: "text" }, { token });
    assert.equal(unknown.status, 404);
    assert.equal((await control("GET", "/members/acc-demo-0001/balance")).balance, Math.round((before + 1.25) * 100) / 100);
  });

  test("an uploaded file is stored; the file completion credits once", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const { order } = await control("POST", "/jobs", { kind: "file", reward: 2 });
    const png = Buffer.from("\x89PNG fake picture");
    const form = new FormData();
    form.append("file", new Blob([png], { type: "image/png" }), `${order.id}-out.png`);
    const env = { ...envelope("dev_upload"), lang: "en-US", client_info: JSON.stringify(DEVICE_INFO) };
    for (const [k, v] of Object.entries(env)) form.append(k, String(v));
    const h = headers(s(), "{}", token);
    delete (h as Record<string, string | undefined>)["Content-Type"];
    const res = await fetch(`${base}/api/v5/model/upload`, { method: "POST", headers: h, body: form });
    const reply = (await res.json()) as any;
    assert.equal(res.status, 200, reply.message);
    assert.deepEqual(Buffer.from(await (await fetch(reply.data.url)).arrayBuffer()), png);
    const done = await post(
      base,
      s(),
      "/api/v6/prompt-app/complete-job",
      { payload: order.payload, resultUrl: reply.data.url },
      { token },
    );
    assert.equal(done.status, 200);
    assert.equal((done.body.data as any).item.reward, 2);
    const again = await post(
      base,
      s(),
      "/api/v6/prompt-app/complete-job",
      { payload: order.payload, resultUrl: reply.data.url },
      { token },
    );
    assert.equal(again.status, 409);
    const completions = await control("GET", "/completions");
    assert.deepEqual(
      completions.filter((c: any) => c.jobId === order.id).map((c: any) => c.credited),
      [2, null],
    );
  });

  test("a failing completion credits nothing; a lost reply after the work credits once", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const balance = async () => (await control("GET", "/members/acc-demo-0001/balance")).balance;
    const start = await balance();
    const { order } = await control("POST", "/jobs", { kind: "inline", reward: 3 });
    const complete = () =>
      post(base, s(), "/api/v3/ai/complete-job", { id: order.id, payload: "x" }, { token }).catch((e: Error) => e);
    await control("PUT", "/faults", { target: "/api/v3/ai/complete-job", status: 500, message: "db down", times: 1 });
    const failed = await complete();
    assert.ok(!(failed instanceof Error) && failed.status === 500 && failed.body.message === "db down");
    assert.equal(await balance(), start);
    await control("PUT", "/faults", { target: "/api/v3/ai/complete-job", drop: true, afterProcessing: true, times: 1 });
    assert.ok((await complete()) instanceof Error);
    assert.equal(await balance(), Math.round((start + 3) * 100) / 100);
    const again = await complete();
    assert.ok(!(again instanceof Error) && again.status === 409);
  });

  test("a body read at a steady rate is answered once read; a stalled one until the faults are cleared", async () => {
    // Blanks after the JSON text: signed, sent and read as part of the body.
    const text = JSON.stringify(envelope()) + " ".repeat(200_000);
    const send = () => post(base, s(), "/v2/api/init/app-config", {}, { text }).catch((e: Error) => e);
    await control("PUT", "/faults", { target: "/v2/api/init/app-config", readBytesPerSecond: 400_000, times: 1 });
    const started = Date.now();
    const slow = await send();
    assert.ok(!(slow instanceof Error) && slow.status === 200);
    assert.ok(Date.now() - started >= 450, `answered after ${Date.now() - started} ms`);
    await control("PUT", "/faults", { target: "/v2/api/init/app-config", stallAfterBytes: 1000, times: 1 });
    let settled = false;
    const stalled = send().finally(() => (settled = true));
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(settled, false);
    await control("DELETE", "/faults");
    assert.ok((await stalled) instanceof Error);
  });

  test("an upload signed over its form instead of {} is refused", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const form = new FormData();
    form.append("file", new Blob([Buffer.from("x")]), "a.txt");
    const h = headers(s(), "not-braces", token);
    delete (h as Record<string, string | undefined>)["Content-Type"];
    const res = await fetch(`${base}/api/v5/model/upload`, { method: "POST", headers: h, body: form });
    assert.equal(res.status, 403);
  });
});

describe("replies that the page must read leniently", () => {
  test("a member's details answered as the object, without the key or as null", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    const info = async () => (await post(base, s(), "/v2/api/member/info", {}, { token })).body.data as any;
    try {
      for (const [details, expected] of [
        ["absent", { accountId: "acc-demo-0001" }],
        ["null", { accountId: "acc-demo-0001", memberInfo: null }],
      ] as const) {
        assert.deepEqual(await control("POST", "/members/demo@localnet.test/details", { details }), {
          accountId: "acc-demo-0001",
          details,
        });
        assert.deepEqual(await info(), expected);
      }
      const refused = await fetch(`${base}/__localnet/members/acc-demo-0001/details`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ details: "none" }),
      });
      assert.equal(refused.status, 400);
    } finally {
      await control("POST", "/members/acc-demo-0001/details", { details: "object" });
    }
    assert.equal((await info()).memberInfo.fullName, "Demo Member");
  });

  test("changes laid over the app configuration, null links included, until cleared", async () => {
    const config = async () => (await post(base, s(), "/v2/api/init/app-config")).body.data as any;
    const seeded = await config();
    try {
      const changed = await control("POST", "/app-config", { information: { x: null, youtube: null } });
      assert.deepEqual(changed, { ...seeded, information: { ...seeded.information, x: null, youtube: null } });
      assert.deepEqual(await config(), changed);
    } finally {
      assert.deepEqual(await control("DELETE", "/app-config"), seeded);
    }
    assert.deepEqual(await config(), seeded);
  });

  test("a history whose newest entries are unreadable keeps them in its total", async () => {
    const token = (await control("POST", "/tokens", {})).accessToken;
    try {
      await control("POST", "/members/acc-demo-0001/history", { count: 5, days: 3, unreadable: 1 });
      const data = (await post(base, s(), "/api/v5/history/training", { type: "ALL" }, { token })).body.data as any;
      const [broken, ...rest] = data.histories;
      assert.equal(broken.type, undefined);
      assert.equal(typeof broken.createdAt, "number");
      assert.equal(typeof broken.amount, "string");
      assert.equal(rest.length, 4);
      for (const entry of rest) assert.equal(typeof entry.createdAt, "string");
      const sum = rest.reduce((t: number, h: { amount: number }) => t + h.amount, Number(broken.amount));
      assert.ok(Math.abs(sum - data.totalAmount) < 0.01);
    } finally {
      await control("POST", "/members/acc-demo-0001/history", { days: 14 });
    }
  });
});
