// The network's HTTP API: twelve POST endpoints, each request checked as the
// real network checks it (headers, signature, envelope, bearer token), then
// answered from the state. Every request is recorded with its verdict.
import express, { type Request, type Response, type Router } from "express";
import { timeAnswer } from "./answer_time.ts";
import type { Context } from "./context.ts";
import { checkEnvelope, isAnything, isExactly, isNonEmptyText, isText, type CallerKey, type Fields } from "./envelope_checks.ts";
import { type Fault, playTakeover, takesOver } from "./faults.ts";
import { bearerToken, checkHeaders } from "./header_checks.ts";
import { readMultipart } from "./multipart.ts";
import * as handlers from "./network_handlers.ts";
import { readBodySlowly, slowsBody } from "./slow_body.ts";
import { nextSeq, pushBounded, type RequestRecord } from "./state.ts";

export type Reply = { status: number; data?: unknown; message?: string };

export type Call = {
  ctx: Context;
  fields: Map<string, unknown>;
  accountId: string | null;
  device: string | null;
  file: handlers.UploadedFile | null;
};

type Endpoint = {
  path: string;
  form: "json" | "multipart";
  auth: "required" | "optional";
  caller: CallerKey[];
  handle: (call: Call) => Reply;
};

const ENDPOINTS: Endpoint[] = [
  { path: "/v2/api/init/register-device", form: "json", auth: "optional", caller: [], handle: handlers.registerDevice },
  { path: "/v2/api/init/app-config", form: "json", auth: "optional", caller: [], handle: handlers.appConfig },
  { path: "/v2/api/member/info", form: "json", auth: "required", caller: [], handle: handlers.memberInfo },
  { path: "/v2/api/member/balance", form: "json", auth: "required", caller: [], handle: handlers.memberBalance },
  { path: "/v2/api/init/get-qr", form: "json", auth: "optional", caller: [], handle: handlers.getQr },
  {
    path: "/api/v3/ai/start-job",
    form: "json",
    auth: "required",
    caller: [{ key: "auto", check: isExactly(true) }],
    handle: handlers.startJob,
  },
  {
    path: "/api/v3/ai/complete-job",
    form: "json",
    auth: "required",
    caller: [
      { key: "id", check: isNonEmptyText },
      { key: "payload", check: isAnything },
    ],
    handle: handlers.completeInline,
  },
  {
    path: "/api/v6/prompt-app/complete-job",
    form: "json",
    auth: "required",
    caller: [
      { key: "payload", check: isText },
      { key: "resultUrl", check: isNonEmptyText },
    ],
    handle: handlers.completeFile,
  },
  {
    path: "/api/v5/model/upload",
    form: "multipart",
    auth: "required",
    caller: [{ key: "file", check: isAnything }],
    handle: handlers.upload,
  },
  { path: "/api/v5/prompt-app/config-models", form: "json", auth: "optional", caller: [], handle: handlers.configModels },
  {
    path: "/api/v5/prompt-app/update-download",
    form: "json",
    auth: "required",
    caller: [{ key: "modelId", check: isNonEmptyText }],
    handle: handlers.updateDownload,
  },
  {
    path: "/api/v5/history/training",
    form: "json",
    auth: "required",
    caller: [{ key: "type", check: isText }],
    handle: handlers.trainingHistory,
  },
];

export const NETWORK_PATHS = ENDPOINTS.map((e) => e.path);

function send(res: Response, reply: Reply): void {
  if (reply.status >= 200 && reply.status < 300) {
    res.status(reply.status).json({ status: reply.status, message: reply.message ?? "Success", data: reply.data ?? null });
  } else {
    res.status(reply.status).json({ status: reply.status, message: reply.message ?? "Error", data: null });
  }
}

// JSON.parse keeps the order of the keys as sent (none of ours are numeric).
function jsonFields(raw: Buffer): Fields | string {
  let value: unknown;
  try {
    value = JSON.parse(raw.toString("utf8"));
  } catch {
    return "the body is not JSON";
  }
  if (value === null || typeof value !== "object" || Array.isArray(value)) return "the body must be a JSON object";
  return Object.entries(value as Record<string, unknown>);
}

async function serve(endpoint: Endpoint, ctx: Context, fault: Fault | null, req: Request, res: Response): Promise<void> {
  const raw: Buffer = Buffer.isBuffer(req.body) ? req.body : Buffer.alloc(0);
  const record: RequestRecord = {
    seq: nextSeq(ctx.state),
    at: new Date().toISOString(),
    service: "network",
    method: req.method,
    path: endpoint.path,
    headers: pairs(req.rawHeaders),
    body: endpoint.form === "multipart" ? `<multipart ${raw.length} bytes>` : raw.toString("utf8"),
    status: 0,
    message: "",
    problems: [],
    accountId: null,
  };
  pushBounded(ctx.state.requests, record);
  timeAnswer(record, res);
  const dataFields = fault?.dataFields;
  if (fault) record.problems.push(`fault ${JSON.stringify({ ...fault, hits: undefined })}`);
  await ctx.faults.before(fault);
  if (takesOver(fault) && !fault.afterProcessing) {
    record.status = fault.status ?? (fault.malformed ? 200 : -1);
    record.message = "fault";
    playTakeover(fault, res, ctx.faults);
    return;
  }
  const verdict = await judge(endpoint, ctx, req, raw, record);
  record.status = verdict.status;
  record.message = verdict.message ?? "Success";
  if (takesOver(fault)) {
    record.message = `fault after ${record.status} ${record.message}`;
    playTakeover(fault, res, ctx.faults);
    return;
  }
  send(res, withDataFields(verdict, dataFields));
}

function withDataFields(reply: Reply, fields: Record<string, unknown> | undefined): Reply {
  const { data } = reply;
  if (!fields || reply.status < 200 || reply.status >= 300 || data === null || typeof data !== "object") return reply;
  return { ...reply, data: { ...(data as Record<string, unknown>), ...fields } };
}

async function judge(endpoint: Endpoint, ctx: Context, req: Request, raw: Buffer, record: RequestRecord): Promise<Reply> {
  const refusal = checkHeaders(req.headers, raw, ctx.settings, endpoint.form);
  if (refusal) {
    record.problems.push(refusal.message);
    return refusal;
  }
  let fields: Fields;
  let file: handlers.UploadedFile | null = null;
  if (endpoint.form === "multipart") {
    const form = await readMultipart(req.headers, raw);
    if (typeof form === "string") return { status: 400, message: form };
    fields = form.fields;
    file = form.file;
  } else {
    const parsed = jsonFields(raw);
    if (typeof parsed === "string") return { status: 400, message: parsed };
    fields = parsed;
  }
  const problems = checkEnvelope(fields, endpoint.caller, endpoint.form);
  if (problems.length > 0) {
    record.problems.push(...problems);
    return { status: 400, message: problems.join("; ") };
  }
  const token = bearerToken(req.headers);
  let accountId: string | null = null;
  if (token === null) return { status: 401, message: "Malformed Authorization header" };
  if (token !== undefined) {
    const known = ctx.state.tokens.get(token);
    if (!known) return { status: 401, message: "Invalid access token" };
    if (known.expiresAt <= Date.now()) return { status: 401, message: "Access token expired" };
    accountId = known.accountId;
  } else if (endpoint.auth === "required") {
    return { status: 401, message: "Missing access token" };
  }
  record.accountId = accountId;
  const values = new Map(fields);
  const device = typeof values.get("device") === "string" ? (values.get("device") as string) : null;
  handlers.noteDevice(ctx, device, values.get("client_info"));
  return endpoint.handle({ ctx, fields: values, accountId, device, file });
}

export function pairs(rawHeaders: string[]): Array<[string, string]> {
  const out: Array<[string, string]> = [];
  for (let i = 0; i + 1 < rawHeaders.length; i += 2) out.push([rawHeaders[i], rawHeaders[i + 1]]);
  return out;
}

export function networkRouter(ctx: Context): Router {
  const router = express.Router();
  const raw = express.raw({ type: () => true, limit: "256mb" });
  for (const endpoint of ENDPOINTS) {
    router.post(endpoint.path, (req, res, next) => {
      const fault = ctx.faults.take(endpoint.path);
      const answer = () => serve(endpoint, ctx, fault, req, res).catch(next);
      if (!slowsBody(fault)) {
        raw(req, res, (error?: unknown) => (error ? next(error) : void answer()));
        return;
      }
      readBodySlowly(req, fault, ctx.faults).then((body) => {
        req.body = body;
        return answer();
      }, next);
    });
  }
  return router;
}
