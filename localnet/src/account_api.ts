// The account API (over HTTPS): sign-in and sign-out as the native client
// sends them. Sign-in checks the "ACCOUNT" signature (Base64 HMAC-SHA256 of
// the raw body), the client headers and the body's keys, and answers the
// member's tokens; the access token is a bearer token of the network API.
import express, { type Request, type Response, type Router } from "express";
import { timeAnswer } from "./answer_time.ts";
import type { Context } from "./context.ts";
import { playHttpFault, playTakeover, takesOver } from "./faults.ts";
import { pairs } from "./network_api.ts";
import { sameText, signBase64 } from "./signature.ts";
import { issueToken, nextSeq, pushBounded, type RequestRecord } from "./state.ts";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

type Verdict = { http: number; body: Record<string, unknown>; problems: string[] };

function refuse(http: number, message: string, problems: string[] = [message]): Verdict {
  return { http, body: { status: http, message, data: null }, problems };
}

function headerProblems(req: Request, ctx: Context, signIn: boolean): string[] {
  const h = req.headers;
  const problems: string[] = [];
  const want: Array<[string, string]> = [
    ["servicename", `Service ${ctx.settings.ACCOUNT_SERVICE_NAME}`],
    ["appplatform", "windows"],
    ["appversion", "1.0.0"],
    ["appbuildnumber", "1"],
  ];
  if (signIn) {
    want.push(
      ["content-type", "application/json"],
      ["appversionnumber", "1.0.0"],
      ["zeva-ai-network", ctx.settings.CLIENT_IDENTIFIER],
    );
  }
  for (const [name, value] of want) if (h[name] !== value) problems.push(`header ${name} must be ${JSON.stringify(value)}`);
  if (!signIn) {
    for (const name of ["signal", "content-type", "zeva-ai-network", "authorization"]) {
      if (h[name] !== undefined) problems.push(`the sign-out carries no ${name} header`);
    }
  }
  return problems;
}

// The sign-in body: password, lang, timeRequest, request_id, then email or phone.
export function checkLoginBody(text: string): { problems: string[]; identifier: string | null; password: string | null } {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { problems: ["the body is not JSON"], identifier: null, password: null };
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    return { problems: ["the body must be a JSON object"], identifier: null, password: null };
  }
  const body = value as Record<string, unknown>;
  const keys = Object.keys(body);
  const problems: string[] = [];
  const last = keys[4];
  if (
    keys.length !== 5 ||
    keys.slice(0, 4).join(",") !== "password,lang,timeRequest,request_id" ||
    (last !== "email" && last !== "phone")
  ) {
    problems.push(`body keys must be password,lang,timeRequest,request_id and email or phone, got ${keys.join(",")}`);
  }
  if (typeof body.password !== "string") problems.push("password must be a text");
  if (typeof body.lang !== "string" || !/^[a-z]{2,3}(-[A-Za-z0-9]{2,8})*$/.test(body.lang))
    problems.push("lang must be a language tag");
  if (typeof body.timeRequest !== "string" || !/^\d{1,16}$/.test(body.timeRequest))
    problems.push("timeRequest must be decimal digits");
  if (typeof body.request_id !== "string" || !UUID.test(body.request_id)) problems.push("request_id must be a UUID");
  const identifier = typeof body.email === "string" ? body.email : typeof body.phone === "string" ? body.phone : null;
  if (identifier === null) problems.push("email or phone must be a text");
  return { problems, identifier, password: typeof body.password === "string" ? body.password : null };
}

function signIn(ctx: Context, req: Request, raw: Buffer): Verdict {
  const signal = req.headers.signal;
  if (typeof signal !== "string") return refuse(403, "Missing signature");
  if (!sameText(signal, signBase64(ctx.settings.SIGNING_KEY_ACCOUNT_PRODUCTION, raw))) return refuse(403, "Invalid signature");
  const headers = headerProblems(req, ctx, true);
  if (headers.length) return refuse(400, headers.join("; "), headers);
  const body = checkLoginBody(raw.toString("utf8"));
  if (body.problems.length) {
    return {
      http: 400,
      body: {
        status: 400,
        message: body.problems.join("; "),
        data: null,
        errors: body.problems.map((message) => ({ parameter: null, message })),
      },
      problems: body.problems,
    };
  }
  const member = ctx.state.members.find((m) => m.email === body.identifier || m.phone === body.identifier);
  if (!member || member.password !== body.password) {
    return {
      http: 401,
      body: { status: 401, message: "Incorrect email, phone number or password", data: null },
      problems: ["wrong credentials"],
    };
  }
  const token = issueToken(ctx.state, member.accountId, ctx.options.tokenTtlMs);
  return {
    http: 200,
    body: {
      status: 200,
      message: "Success",
      data: {
        accessToken: token.accessToken,
        refreshToken: token.refreshToken,
        expiresIn: Math.round(ctx.options.tokenTtlMs / 1000),
      },
    },
    problems: [],
  };
}

export function accountRouter(ctx: Context): Router {
  const router = express.Router();
  const raw = express.raw({ type: () => true, limit: "1mb" });
  const record = (req: Request, res: Response, path: string, body: string): RequestRecord => {
    const r: RequestRecord = {
      seq: nextSeq(ctx.state),
      at: new Date().toISOString(),
      service: "account",
      method: req.method,
      path,
      headers: pairs(req.rawHeaders),
      body,
      status: 0,
      message: "",
      problems: [],
      accountId: null,
    };
    pushBounded(ctx.state.requests, r);
    timeAnswer(r, res);
    return r;
  };
  router.post("/v2/api/account/login", raw, async (req, res) => {
    const bytes: Buffer = Buffer.isBuffer(req.body) ? req.body : Buffer.alloc(0);
    const r = record(req, res, "/v2/api/account/login", bytes.toString("utf8"));
    const fault = ctx.faults.take("account:login");
    await ctx.faults.before(fault);
    if (takesOver(fault) && !fault.afterProcessing) {
      r.message = "fault";
      playTakeover(fault, res, ctx.faults);
      return;
    }
    const verdict = signIn(ctx, req, bytes);
    r.problems = verdict.problems;
    r.status = verdict.http;
    r.message = String(verdict.body.message);
    if (takesOver(fault)) return void playTakeover(fault, res, ctx.faults);
    res.status(verdict.http).json(verdict.body);
  });
  router.get("/v2/api/account/logout", async (req, res) => {
    const r = record(req, res, "/v2/api/account/logout", "");
    r.problems = headerProblems(req, ctx, false);
    r.status = r.problems.length ? 400 : 200;
    if (await playHttpFault(ctx.faults.take("account:logout"), res, ctx.faults)) return;
    if (r.problems.length) return void res.status(400).json({ status: 400, message: r.problems.join("; ") });
    res.json({ status: 200, message: "Signed out" });
  });
  return router;
}
