// Stand-ins of the two collectors: the crash-report service (envelopes and
// the older store endpoint, at a DSN like http://KEY@127.0.0.1:PORT/1) and
// Google Analytics 4 (a stand-in of the tag script and the /g/collect hits).
import express, { type Request, type Router } from "express";
import { gunzipSync, inflateSync } from "node:zlib";
import type { Context } from "./context.ts";
import { playHttpFault } from "./faults.ts";
import { pushBounded } from "./state.ts";

export type ReportItem = { header: unknown; payload: unknown };

export type Report = {
  at: string;
  project: string;
  endpoint: "envelope" | "store";
  key: string | null;
  keyValid: boolean;
  header: unknown;
  items: ReportItem[];
};

function decoded(req: Request): Buffer {
  const body: Buffer = Buffer.isBuffer(req.body) ? req.body : Buffer.alloc(0);
  const encoding = String(req.headers["content-encoding"] ?? "");
  try {
    if (encoding === "gzip") return gunzipSync(body);
    if (encoding === "deflate") return inflateSync(body);
  } catch {
    return body;
  }
  return body;
}

function json(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// An envelope: a header line, then per item a header line and a payload
// (of `length` bytes when the item header says so, else up to the line end).
export function parseEnvelope(bytes: Buffer): { header: unknown; items: ReportItem[] } {
  let offset = bytes.indexOf(0x0a);
  const header = json(bytes.subarray(0, offset < 0 ? bytes.length : offset).toString("utf8"));
  const items: ReportItem[] = [];
  while (offset >= 0 && offset + 1 < bytes.length) {
    const start = offset + 1;
    const headerEnd = bytes.indexOf(0x0a, start);
    const itemHeader = json(bytes.subarray(start, headerEnd < 0 ? bytes.length : headerEnd).toString("utf8")) as {
      length?: number;
    };
    if (headerEnd < 0) {
      items.push({ header: itemHeader, payload: null });
      break;
    }
    let payloadEnd: number;
    if (typeof itemHeader === "object" && itemHeader !== null && typeof itemHeader.length === "number") {
      payloadEnd = headerEnd + 1 + itemHeader.length;
    } else {
      payloadEnd = bytes.indexOf(0x0a, headerEnd + 1);
      if (payloadEnd < 0) payloadEnd = bytes.length;
    }
    items.push({ header: itemHeader, payload: json(bytes.subarray(headerEnd + 1, payloadEnd).toString("utf8")) });
    offset = payloadEnd < bytes.length ? payloadEnd : -1;
    if (offset >= 0 && bytes[offset] !== 0x0a) offset = bytes.indexOf(0x0a, offset);
  }
  return { header, items };
}

function sentryKey(req: Request): string | null {
  if (typeof req.query.sentry_key === "string") return req.query.sentry_key;
  const auth = String(req.headers["x-sentry-auth"] ?? "");
  const match = /sentry_key=([^,\s]+)/.exec(auth);
  return match ? match[1] : null;
}

export function reportCollector(ctx: Context, publicKey: string): Router {
  const router = express.Router();
  const raw = express.raw({ type: () => true, limit: "32mb" });
  const receive = (endpoint: "envelope" | "store") => async (req: Request, res: express.Response) => {
    const bytes = decoded(req);
    const key = sentryKey(req);
    const parsed =
      endpoint === "envelope"
        ? parseEnvelope(bytes)
        : { header: null, items: [{ header: { type: "event" }, payload: json(bytes.toString("utf8")) }] };
    pushBounded(ctx.state.reports, {
      at: new Date().toISOString(),
      project: String(req.params.project),
      endpoint,
      key,
      keyValid: key === publicKey,
      ...parsed,
    } satisfies Report);
    if (await playHttpFault(ctx.faults.take("report"), res, ctx.faults)) return;
    if (key !== null && key !== publicKey) return void res.status(401).json({ detail: "invalid public key" });
    res.json({ id: (parsed.header as { event_id?: string } | null)?.event_id ?? null });
  };
  router.post("/api/:project/envelope", raw, receive("envelope"));
  router.post("/api/:project/store", raw, receive("store"));
  return router;
}

export type AnalyticsHit = { at: string; tid: string | null; en: string | null; params: Record<string, string> };

function hitsOf(query: URLSearchParams, body: string): AnalyticsHit[] {
  const at = new Date().toISOString();
  const lines = body.split(/\r?\n/).filter((l) => l.trim() !== "");
  const batches = lines.length > 0 ? lines.map((l) => new URLSearchParams(l)) : [new URLSearchParams()];
  return batches.map((line) => {
    const params: Record<string, string> = {};
    for (const [k, v] of query) params[k] = v;
    for (const [k, v] of line) params[k] = v;
    return { at, tid: params.tid ?? null, en: params.en ?? null, params };
  });
}

// The tag script: defines dataLayer and gtag and sends every "event" (and
// a page_view for "config") to this collector, as GA4 hits.
export function tagScript(base: string, measurementId: string): string {
  return `(function () {
  var base = ${JSON.stringify(base)};
  var tid = ${JSON.stringify(measurementId)};
  var config = {};
  function send(name, params) {
    var q = new URLSearchParams({ v: "2", tid: tid, en: name });
    var all = Object.assign({}, config, params || {});
    Object.keys(all).forEach(function (k) {
      var v = all[k];
      if (v === undefined || v === null || k === "send_page_view") return;
      if (k === "client_id") q.set("cid", String(v));
      else if (k === "user_id") q.set("uid", String(v));
      else if (typeof v === "number") q.set("epn." + k, String(v));
      else q.set("ep." + k, typeof v === "object" ? JSON.stringify(v) : String(v));
    });
    try { fetch(base + "/g/collect?" + q.toString(), { method: "POST", mode: "cors", keepalive: true, body: "" }); } catch (e) {}
  }
  function handle(args) {
    var a = Array.prototype.slice.call(args);
    if (a[0] === "config") { if (a[1]) tid = a[1]; config = Object.assign({}, config, a[2] || {}); if (!(a[2] && a[2].send_page_view === false)) send("page_view", {}); }
    else if (a[0] === "set") { config = Object.assign({}, config, typeof a[1] === "object" ? a[1] : {}); }
    else if (a[0] === "event") { send(a[1], a[2]); }
  }
  window.dataLayer = window.dataLayer || [];
  window.dataLayer.slice().forEach(handle);
  var push = window.dataLayer.push.bind(window.dataLayer);
  window.dataLayer.push = function (x) { handle(x); return push(x); };
  if (!window.gtag) window.gtag = function () { window.dataLayer.push(arguments); };
})();
`;
}

export function analyticsCollector(ctx: Context): Router {
  const router = express.Router();
  router.get("/gtag/js", (req, res) => {
    const id = typeof req.query.id === "string" ? req.query.id : "G-LOCALNET";
    res.type("application/javascript").send(tagScript(ctx.urls.http, id));
  });
  const collect = async (req: Request, res: express.Response) => {
    const query = new URLSearchParams(req.url.split("?")[1] ?? "");
    const body = Buffer.isBuffer(req.body) ? req.body.toString("utf8") : "";
    for (const hit of hitsOf(query, body)) pushBounded(ctx.state.analytics, hit);
    if (await playHttpFault(ctx.faults.take("analytics"), res, ctx.faults)) return;
    res.status(204).end();
  };
  const raw = express.raw({ type: () => true, limit: "1mb" });
  router.post("/g/collect", raw, collect);
  router.get("/g/collect", collect);
  return router;
}
