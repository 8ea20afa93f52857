// Fault switches, the account API over TLS, the update service and the
// collectors.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { request } from "node:https";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { runInNewContext } from "node:vm";
import { gzipSync } from "node:zlib";
import { parseCli } from "../src/cli.ts";
import { sleep } from "../src/faults.ts";
import { startLocalnet, type Running } from "../src/server.ts";
import { signBase64 } from "../src/signature.ts";
import { MANIFEST_PATH } from "../src/update_service.ts";
import { post } from "./page_request.ts";

let net: Running;
before(async () => {
  net = await startLocalnet(parseCli(["--no-registry"]), {});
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

type Answer = { status: number; text: string; headers: Record<string, string | string[] | undefined> };

// An HTTPS request that trusts only localnet's CA.
function secure(
  method: string,
  path: string,
  headers: Record<string, string>,
  body?: string,
  ca = readFileSync(net.info.caFile),
): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const req = request(`${net.ctx.urls.https}${path}`, { method, headers, ca }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () =>
        resolve({ status: res.statusCode ?? 0, text: Buffer.concat(chunks).toString("utf8"), headers: res.headers }),
      );
    });
    req.on("error", reject);
    req.end(body);
  });
}

describe("HTTP fault switches", () => {
  const path = "/v2/api/init/app-config";
  const send = () =>
    post(net.ctx.urls.http, net.ctx.settings, path, {}, {}).then(
      (sent) => sent,
      (error: Error) => error,
    );

  test("a status with detail, a status with message, and a malformed body", async () => {
    await control("PUT", "/faults", { target: path, status: 502, detail: "upstream gone", times: 1 });
    const detail = await send();
    assert.ok(!(detail instanceof Error));
    assert.equal(detail.status, 502);
    assert.deepEqual(detail.body, { status: 502, detail: "upstream gone", data: null });

    await control("PUT", "/faults", { target: path, status: 409, message: "busy", times: 1 });
    const message = await send();
    assert.ok(!(message instanceof Error));
    assert.equal(message.status, 409);
    assert.equal(message.body.message, "busy");

    await control("PUT", "/faults", { target: path, malformed: true, times: 1 });
    assert.ok((await send()) instanceof Error, "the body is not JSON");
    const ok = await send();
    assert.ok(!(ok instanceof Error) && ok.status === 200, "the fault applied once");
  });

  test("fields of a successful reply's data replaced, once", async () => {
    const plain = await send();
    assert.ok(!(plain instanceof Error) && plain.status === 200);
    await control("PUT", "/faults", { target: path, dataFields: { ENV: 7, added: "x" }, times: 1 });
    const replaced = await send();
    assert.ok(!(replaced instanceof Error) && replaced.status === 200);
    assert.deepEqual(replaced.body.data, { ...(plain.body.data as object), ENV: 7, added: "x" });
    const after = await send();
    assert.ok(!(after instanceof Error));
    assert.deepEqual(after.body.data, plain.body.data);
  });

  test("a delay, a dropped connection and a hang", async () => {
    await control("PUT", "/faults", { target: path, delayMs: 400, times: 1 });
    const started = Date.now();
    const slow = await send();
    assert.ok(!(slow instanceof Error) && slow.status === 200);
    assert.ok(Date.now() - started >= 380);

    await control("PUT", "/faults", { target: path, drop: true, times: 1 });
    assert.match(String((((await send()) as Error).cause as Error | undefined) ?? ""), /socket|closed|terminated/i);

    await control("PUT", "/faults", { target: path, hang: true, times: 1 });
    const text = JSON.stringify({});
    const hung = await fetch(`${net.ctx.urls.http}${path}`, {
      method: "POST",
      body: text,
      signal: AbortSignal.timeout(500),
    }).then(
      () => "answered",
      (error: Error) => error.name,
    );
    assert.equal(hung, "TimeoutError");
    const faults = await control("GET", "/faults");
    assert.deepEqual(faults, []);
  });

  test("a held answer waits until the faults are cleared, then goes as usual", async () => {
    const asks: [string, () => Promise<number>][] = [
      [path, () => send().then((sent) => (sent instanceof Error ? -1 : sent.status))],
      ["update:manifest", () => secure("GET", MANIFEST_PATH, {}).then((answer) => answer.status)],
    ];
    for (const [target, ask] of asks) {
      assert.equal((await control("PUT", "/faults", { target, hold: true, times: 1 })).hold, true);
      let answered = false;
      const answer = ask().then((status) => {
        answered = true;
        return status;
      });
      // Taken once, so gone from the list: the request waits.
      for (let i = 0; i < 500 && (await control("GET", "/faults")).length > 0; i++) await sleep(10);
      assert.deepEqual(await control("GET", "/faults"), [], target);
      assert.equal(answered, false, target);
      await control("DELETE", "/faults");
      assert.equal(await answer, 200, target);
    }
  });

  test("a switch with an unknown key or a bad status is refused", async () => {
    const res = await fetch(`${net.ctx.urls.http}/__localnet/faults`, {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ target: path, stauts: 500 }),
    });
    assert.equal(res.status, 400);
  });
});

describe("account API over TLS", () => {
  const loginHeaders = (body: string): Record<string, string> => ({
    Signal: signBase64(net.ctx.settings.SIGNING_KEY_ACCOUNT_PRODUCTION, body),
    servicename: `Service ${net.ctx.settings.ACCOUNT_SERVICE_NAME}`,
    appPlatform: "windows",
    appVersion: "1.0.0",
    appBuildNumber: "1",
    "Content-Type": "application/json",
    appVersionNumber: "1.0.0",
    "zeva-ai-network": net.ctx.settings.CLIENT_IDENTIFIER,
  });
  const body = (identifier: Record<string, string>, password: string) =>
    JSON.stringify({ password, lang: "vi-VN", timeRequest: String(Date.now()), request_id: crypto.randomUUID(), ...identifier });

  test("sign-in by e-mail gives a token the network API accepts", async () => {
    const text = body({ email: "demo@localnet.test" }, "demo-pass-1");
    const answer = await secure("POST", "/v2/api/account/login", loginHeaders(text), text);
    assert.equal(answer.status, 200, answer.text);
    const reply = JSON.parse(answer.text);
    assert.equal(reply.status, 200);
    const info = await post(net.ctx.urls.http, net.ctx.settings, "/v2/api/member/info", {}, { token: reply.data.accessToken });
    assert.equal((info.body.data as any).accountId, "acc-demo-0001");
  });

  const refusals: Array<[string, () => [string, Record<string, string>], number, RegExp]> = [
    [
      "a wrong password",
      () => {
        const t = body({ phone: "0123456789" }, "wrong-pass");
        return [t, loginHeaders(t)];
      },
      401,
      /Incorrect/,
    ],
    [
      "a signature of another text",
      () => {
        const t = body({ email: "demo@localnet.test" }, "demo-pass-1");
        return [t, { ...loginHeaders(t), Signal: signBase64(net.ctx.settings.SIGNING_KEY_ACCOUNT_PRODUCTION, t + " ") }];
      },
      403,
      /Invalid signature/,
    ],
    [
      "the page's hex signature",
      () => {
        const t = body({ email: "demo@localnet.test" }, "demo-pass-1");
        return [t, { ...loginHeaders(t), Signal: "ab".repeat(32) }];
      },
      403,
      /Invalid signature/,
    ],
    [
      "appVersionNumber 1",
      () => {
        const t = body({ email: "demo@localnet.test" }, "demo-pass-1");
        return [t, { ...loginHeaders(t), appVersionNumber: "1" }];
      },
      400,
      /appversionnumber/,
    ],
    [
      "keys in another order",
      () => {
        const t = JSON.stringify({
          email: "demo@localnet.test",
          password: "demo-pass-1",
          lang: "en-US",
          timeRequest: "1",
          request_id: crypto.randomUUID(),
        });
        return [t, loginHeaders(t)];
      },
      400,
      /body keys/,
    ],
  ];
  for (const [name, make, status, message] of refusals) {
    test(`sign-in with ${name} is refused`, async () => {
      const [text, headers] = make();
      const answer = await secure("POST", "/v2/api/account/login", headers, text);
      assert.equal(answer.status, status, answer.text);
      assert.match(JSON.parse(answer.text).message, message);
    });
  }

  test("the certificate is refused without the CA; sign-out answers", async () => {
    await assert.rejects(secure("GET", "/v2/api/account/logout", {}, undefined, Buffer.alloc(0)), /certificate/);
    const out = await secure("GET", "/v2/api/account/logout", {
      servicename: `Service ${net.ctx.settings.ACCOUNT_SERVICE_NAME}`,
      appPlatform: "windows",
      appVersion: "1.0.0",
      appBuildNumber: "1",
    });
    assert.equal(out.status, 200);
  });
});

describe("update service", () => {
  test("the manifest names a package whose signature verifies with the public key", async () => {
    const dir = net.info.dir;
    const pkg = join(dir, "pkg.bin");
    writeFileSync(pkg, Buffer.concat([Buffer.from("\x7fELF"), Buffer.alloc(1000, 7)]));
    await control("POST", "/update", { version: "0.2.3", notes: "Better", package: pkg });
    const manifest = JSON.parse((await secure("GET", "/zeva-desktop/production/windows/version.json", {})).text);
    assert.equal(manifest.version, "0.2.3");
    const [entry] = Object.values<{ url: string; signature: string }>(manifest.platforms);
    const served = await secure("GET", new URL(entry.url).pathname, {});
    assert.equal(served.status, 200);
    writeFileSync(join(dir, "got.bin"), Buffer.from(served.text, "latin1"));
    writeFileSync(join(dir, "got.bin.minisig"), Buffer.from(entry.signature, "base64"));
    writeFileSync(join(dir, "got.pub"), Buffer.from(net.info.updatePublicKey, "base64"));
    execFileSync("minisign", ["-V", "-q", "-p", join(dir, "got.pub"), "-m", join(dir, "got.bin")]);

    await control("POST", "/update", { version: "0.2.4", package: pkg, signedWith: "other" });
    const other = JSON.parse((await secure("GET", "/zeva-desktop/production/windows/version.json", {})).text);
    writeFileSync(
      join(dir, "got.bin.minisig"),
      Buffer.from((Object.values(other.platforms)[0] as { signature: string }).signature, "base64"),
    );
    assert.throws(() =>
      execFileSync("minisign", ["-V", "-q", "-p", join(dir, "got.pub"), "-m", join(dir, "got.bin")], { stdio: "ignore" }),
    );
  });
});

describe("collectors", () => {
  test("a crash-report envelope is recorded item by item", async () => {
    const key = net.info.reportPublicKey;
    const event = JSON.stringify({ event_id: "e".repeat(32), message: "boom", level: "error" });
    const envelope = [
      JSON.stringify({ event_id: "e".repeat(32), dsn: net.info.env.REPORT_DSN }),
      JSON.stringify({ type: "event", length: Buffer.byteLength(event) }),
      event,
      JSON.stringify({ type: "session" }),
      '{"status":"ok"}',
    ].join("\n");
    const res = await fetch(`${net.ctx.urls.http}/api/1/envelope/?sentry_key=${key}&sentry_version=7`, {
      method: "POST",
      headers: { "Content-Type": "text/plain;charset=UTF-8", "Content-Encoding": "gzip", Origin: "app://localhost" },
      body: gzipSync(envelope),
    });
    assert.equal(res.status, 200);
    assert.equal(res.headers.get("access-control-allow-origin"), "app://localhost");
    const [report] = (await control("GET", "/reports")).slice(-1);
    assert.equal(report.project, "1");
    assert.equal(report.keyValid, true);
    assert.deepEqual(
      report.items.map((i: any) => i.header.type),
      ["event", "session"],
    );
    assert.equal(report.items[0].payload.message, "boom");
    const wrong = await fetch(`${net.ctx.urls.http}/api/1/envelope/`, {
      method: "POST",
      headers: { "X-Sentry-Auth": "Sentry sentry_key=nope" },
      body: "{}\n",
    });
    assert.equal(wrong.status, 401);
  });

  test("the tag script turns queued and later gtag calls into collect hits", async () => {
    const script = await (await fetch(`${net.info.env.ANALYTICS_SCRIPT_URL}?id=${net.info.measurementId}`)).text();
    const sent: string[] = [];
    const window: Record<string, any> = { dataLayer: [] };
    const gtag = function (..._args: unknown[]) {
      // eslint-disable-next-line prefer-rest-params
      window.dataLayer.push(arguments);
    };
    gtag("js", new Date());
    gtag("config", net.info.measurementId, { user_id: "acc-1", client_id: "device-1", send_page_view: false });
    runInNewContext(script, { window, URLSearchParams, fetch: (url: string) => sent.push(url) });
    window.gtag = gtag;
    gtag("event", "Install Model", { event_category: "Model Manager", event_label: "Text Runner", non_interaction: true });
    assert.equal(sent.length, 1);
    const hit = new URL(sent[0]);
    assert.equal(hit.origin + hit.pathname, `${net.ctx.urls.http}/g/collect`);
    assert.equal(hit.searchParams.get("tid"), net.info.measurementId);
    assert.equal(hit.searchParams.get("en"), "Install Model");
    assert.equal(hit.searchParams.get("uid"), "acc-1");
    assert.equal(hit.searchParams.get("cid"), "device-1");
    assert.equal(hit.searchParams.get("ep.event_label"), "Text Runner");
    assert.equal(hit.searchParams.get("ep.non_interaction"), "true");
  });

  test("collect hits are recorded", async () => {
    const hit = new URLSearchParams({
      v: "2",
      tid: net.info.measurementId,
      en: "Heartbeat",
      "ep.event_category": "User Engagement",
    });
    const res = await fetch(`${net.ctx.urls.http}/g/collect?${hit.toString()}`, { method: "POST", body: "" });
    assert.equal(res.status, 204);
    const [event] = (await control("GET", "/events")).slice(-1);
    assert.equal(event.en, "Heartbeat");
    assert.equal(event.params["ep.event_category"], "User Engagement");
  });
});
