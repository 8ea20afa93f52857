// The control API for tests and the person running the demo, under
// /__localnet on the HTTP port. JSON in, JSON out; errors are 4xx with
// `message`.
import express, { type Request, type Response, type Router } from "express";
import type { Context } from "./context.ts";
import { validateFault } from "./faults.ts";
import { JOB_KINDS, makeOrder, type JobKind } from "./jobs.ts";
import { recordJob } from "./network_handlers.ts";
import { appConfig, makeHistory, MEMBER_DETAILS, withChanges } from "./seed.ts";
import type { SocketServices } from "./sockets.ts";
import { findMember, issueToken, newState } from "./state.ts";

export type ControlHooks = {
  info: () => unknown;
  sockets: SocketServices;
  // Extra parts register their own control routes (update, registry).
  extend?: (router: Router) => void;
};

function since(req: Request): number {
  const value = Number(req.query.since ?? 0);
  return Number.isFinite(value) ? value : 0;
}

function fail(res: Response, status: number, message: string): void {
  res.status(status).json({ message });
}

const KIND_RULE = `kind must be one of ${JOB_KINDS.join(", ")}`;
const isJobKind = (kind: unknown): kind is JobKind => (JOB_KINDS as readonly unknown[]).includes(kind);

export function controlRouter(ctx: Context, hooks: ControlHooks): Router {
  const router = express.Router();
  router.use(express.json({ limit: "4mb" }));

  router.get("/info", (_req, res) => {
    res.json(hooks.info());
  });

  router.post("/reset", (_req, res) => {
    ctx.state = newState(ctx.seed, ctx.settings.DEFAULT_MODEL_ID, ctx.options.benchModel);
    ctx.faults.clear();
    ctx.faults.releaseHeld();
    if (_req.body?.disconnectSockets === true) hooks.sockets.disconnectAll();
    res.json({ ok: true });
  });

  router.get("/requests", (req, res) => {
    const service = req.query.service;
    const path = req.query.path;
    res.json(
      ctx.state.requests.filter(
        (r) => r.seq > since(req) && (service === undefined || r.service === service) && (path === undefined || r.path === path),
      ),
    );
  });

  router.get("/sockets", (req, res) => {
    const kind = req.query.kind === "job" || req.query.kind === "login" ? req.query.kind : undefined;
    res.json(hooks.sockets.list(kind));
  });

  router.post("/sockets/disconnect", (req, res) => {
    const kind = req.body?.kind === "login" ? "login" : "job";
    res.json({ disconnected: hooks.sockets.disconnectKind(kind) });
  });

  router.get("/socket-events", (req, res) => {
    const { socket, event } = req.query;
    res.json(
      ctx.state.socketEvents.filter(
        (e) => e.seq > since(req) && (socket === undefined || e.socket === socket) && (event === undefined || e.event === event),
      ),
    );
  });

  router.get("/registers", (req, res) => {
    res.json(ctx.state.socketEvents.filter((e) => e.event === "register" && e.seq > since(req)));
  });

  router.post("/orders", (req, res) => {
    const body = req.body ?? {};
    if (body.kind !== undefined && !isJobKind(body.kind)) return fail(res, 400, KIND_RULE);
    const sent = hooks.sockets.sendOrder(body);
    if (typeof sent === "string") return fail(res, 404, sent);
    res.json(sent);
  });

  router.post("/socket-error", (req, res) => {
    const message = typeof req.body?.message === "string" ? req.body.message : "Something went wrong";
    res.json({ deliveredTo: hooks.sockets.sendJobError(message, req.body?.socketId) });
  });

  router.post("/jobs", (req, res) => {
    const body = req.body ?? {};
    const kind: unknown = body.kind ?? "inline";
    if (!isJobKind(kind)) return fail(res, 400, KIND_RULE);
    const modelId = body.model ?? (kind === "file" ? "mdl-image-studio" : ctx.settings.DEFAULT_MODEL_ID);
    const model = ctx.state.models.find((m) => m.id === modelId);
    if (!model) return fail(res, 404, `no model ${modelId}`);
    const order = makeOrder({
      kind,
      model,
      registry: ctx.urls.registry,
      base: ctx.urls.http,
      reward: body.reward,
      steps: body.steps,
      stepMs: body.stepMs,
      id: body.id,
    });
    if (typeof body.image === "string") order.dockerConfig.image = body.image;
    recordJob(ctx, { order, kind, via: "poll" });
    ctx.state.pollQueue.push(order.id);
    res.json({ order });
  });

  router.get("/jobs", (_req, res) => {
    res.json([...ctx.state.jobs.values()]);
  });

  router.post("/qr/scan", (req, res) => {
    const scanned = hooks.sockets.scan(req.body?.code, req.body?.member);
    if (typeof scanned === "string") return fail(res, 404, scanned);
    res.json(scanned);
  });

  router.get("/qr", (_req, res) => {
    res.json(ctx.state.qrCodes);
  });

  router.get("/uploads", (_req, res) => {
    res.json(ctx.state.uploads.map(({ bytes: _b, ...meta }) => meta));
  });

  router.get("/uploads/:name", (req, res) => {
    const upload = ctx.state.uploads.find((u) => u.name === req.params.name);
    if (!upload) return fail(res, 404, "no such upload");
    res.type(upload.contentType || "application/octet-stream").send(upload.bytes);
  });

  router.get("/completions", (_req, res) => {
    res.json(ctx.state.completions);
  });

  router.get("/reports", (req, res) => {
    res.json(ctx.state.reports.slice(since(req)));
  });

  router.get("/events", (req, res) => {
    res.json(ctx.state.analytics.slice(since(req)));
  });

  // Notes a page under test sends about itself (as text, so a page on
  // another origin can send them without asking first); they outlive the
  // page's process, so a test reads what a page saw just before it ended.
  router.post("/notes", express.text({ type: () => true, limit: "64kb" }), (req, res) => {
    ctx.state.notes.push(typeof req.body === "string" ? req.body : "");
    res.json({ ok: true });
  });

  router.get("/notes", (_req, res) => {
    res.json(ctx.state.notes);
  });

  router.get("/devices", (_req, res) => {
    res.json([...ctx.state.devices.values()]);
  });

  router.get("/members", (_req, res) => {
    res.json(ctx.state.members.map(({ history: _h, historyDays: _d, unreadableEntries: _u, ...m }) => m));
  });

  router.get("/members/:who/balance", (req, res) => {
    const member = findMember(ctx.state, req.params.who);
    if (!member) return fail(res, 404, `no member ${req.params.who}`);
    res.json({ accountId: member.accountId, balance: member.balance });
  });

  router.post("/members/:who/balance", (req, res) => {
    const member = findMember(ctx.state, req.params.who);
    if (!member) return fail(res, 404, `no member ${req.params.who}`);
    if (typeof req.body?.balance !== "number") return fail(res, 400, "balance must be a number");
    member.balance = req.body.balance;
    res.json({ accountId: member.accountId, balance: member.balance });
  });

  // A history of `count` rewarded jobs (absent: the demo's one to five a day)
  // over the last `days` days in place of the member's own, its newest
  // `unreadable` entries (absent: none) sent unreadable; the balance stays as
  // it is.
  router.post("/members/:who/history", (req, res) => {
    const member = findMember(ctx.state, req.params.who);
    if (!member) return fail(res, 404, `no member ${req.params.who}`);
    const { count, days, unreadable = 0 } = req.body ?? {};
    if (count !== undefined && (!Number.isInteger(count) || count < 0 || count > 100000)) {
      return fail(res, 400, "count must be an integer 0-100000");
    }
    if (!Number.isInteger(days) || days < 1 || days > 366) return fail(res, 400, "days must be an integer 1-366");
    if (!Number.isInteger(unreadable) || unreadable < 0) return fail(res, 400, "unreadable must be an integer from 0");
    member.history = makeHistory(ctx.state.members.indexOf(member) + 1, new Date(), days, count);
    member.historyDays = days;
    member.unreadableEntries = unreadable;
    res.json({ accountId: member.accountId, entries: member.history.length, days, unreadable });
  });

  // How the member-info reply carries the member's details.
  router.post("/members/:who/details", (req, res) => {
    const member = findMember(ctx.state, req.params.who);
    if (!member) return fail(res, 404, `no member ${req.params.who}`);
    const details = req.body?.details;
    if (!MEMBER_DETAILS.includes(details)) return fail(res, 400, `details must be one of ${MEMBER_DETAILS.join(", ")}`);
    member.details = details;
    res.json({ accountId: member.accountId, details });
  });

  // Changes laid over the app configuration (in place of earlier ones);
  // answers the configuration the network now sends.
  router.post("/app-config", (req, res) => {
    const changes = req.body;
    if (typeof changes !== "object" || changes === null || Array.isArray(changes))
      return fail(res, 400, "changes must be an object");
    ctx.state.appConfigChanges = changes as Record<string, unknown>;
    res.json(withChanges(appConfig(ctx.urls.http), ctx.state.appConfigChanges));
  });

  router.delete("/app-config", (_req, res) => {
    ctx.state.appConfigChanges = {};
    res.json(appConfig(ctx.urls.http));
  });

  router.post("/tokens", (req, res) => {
    const member = findMember(ctx.state, req.body?.member ?? ctx.state.members[0]?.accountId ?? "");
    if (!member) return fail(res, 404, `no member ${req.body?.member}`);
    const ttl = typeof req.body?.ttlMs === "number" ? req.body.ttlMs : ctx.options.tokenTtlMs;
    res.json(issueToken(ctx.state, member.accountId, ttl));
  });

  router.post("/tokens/expire", (req, res) => {
    const token = ctx.state.tokens.get(req.body?.token);
    if (!token) return fail(res, 404, "no such token");
    token.expiresAt = Date.now() - 1;
    res.json({ ok: true });
  });

  router.get("/faults", (_req, res) => {
    res.json(ctx.faults.list());
  });

  router.put("/faults", (req, res) => {
    const body = (req.body ?? {}) as Record<string, unknown>;
    if (typeof body.target !== "string" || body.target === "") return fail(res, 400, "target is required");
    const problem = validateFault(body);
    if (problem) return fail(res, 400, problem);
    const { target, ...spec } = body;
    res.json(ctx.faults.set(target, spec));
  });

  router.delete("/faults", (req, res) => {
    ctx.faults.clear(typeof req.query.target === "string" ? req.query.target : undefined);
    ctx.faults.releaseHeld();
    res.json({ ok: true });
  });

  router.post("/models/:id", (req, res) => {
    const model = ctx.state.models.find((m) => m.id === req.params.id);
    if (!model) return fail(res, 404, `no model ${req.params.id}`);
    if (typeof req.body?.listed === "boolean") model.listed = req.body.listed;
    res.json(model);
  });

  hooks.extend?.(router);
  return router;
}
