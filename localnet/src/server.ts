// Starts every service of localnet and stops them again.
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { readFileSync } from "node:fs";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import express, { type NextFunction, type Request, type Response } from "express";
import { accountRouter } from "./account_api.ts";
import type { CliOptions } from "./cli.ts";
import { analyticsCollector, reportCollector } from "./collectors.ts";
import type { Context } from "./context.ts";
import { controlRouter } from "./control_api.ts";
import { cors } from "./cors.ts";
import { Faults } from "./faults.ts";
import { networkRouter } from "./network_api.ts";
import { loadSettings, type Settings } from "./settings.ts";
import { SocketServices } from "./sockets.ts";
import { newState, readSeed } from "./state.ts";
import { makeTls } from "./tls.ts";
import { UpdateService } from "./update_service.ts";
import { startRegistry, type Registry } from "./registry.ts";
import { webPages } from "./web_pages.ts";

export type Running = {
  ctx: Context;
  info: Info;
  sockets: SocketServices;
  stop: () => Promise<void>;
};

export type Info = {
  pid: number;
  dir: string;
  ports: { http: number; https: number; jobSocket: number; loginSocket: number; registry: number | null };
  urls: Context["urls"] & { control: string };
  env: Record<string, string>;
  settings: Settings;
  reportPublicKey: string;
  measurementId: string;
  caFile: string;
  updatePublicKey: string;
  defaultModelId: string;
  members: Array<{ accountId: string; fullName: string; email: string; phone: string; password: string }>;
  models: Array<{ id: string; name: string; dockerName: string; listed: boolean; pushed: boolean; olderTags: string[] }>;
};

// Failures inside express (a body too large, control JSON that does not
// parse) answer JSON with `message` like everything else.
function jsonErrors(error: { status?: number; message?: string }, _req: Request, res: Response, _next: NextFunction): void {
  const status = typeof error.status === "number" && error.status >= 400 && error.status < 600 ? error.status : 500;
  res.status(status).json({ status, message: error.message ?? "Internal error", data: null });
}

function listen(server: Server, port: number): Promise<number> {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve((server.address() as AddressInfo).port));
  });
}

function close(server: Server): Promise<void> {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

export async function startLocalnet(o: CliOptions, env: NodeJS.ProcessEnv): Promise<Running> {
  const ownDir = o.dir === null;
  const dir = o.dir ?? mkdtempSync(join(tmpdir(), "localnet-"));
  mkdirSync(dir, { recursive: true });
  const settings = loadSettings(o.settingsFile ?? undefined, env);
  const seed = readSeed(o.seedFile ?? undefined);
  const tokenTtlMs = seed.tokenTtlMs ?? o.tokenTtlSeconds * 1000;
  const faults = new Faults();
  const ctx: Context = {
    settings,
    state: newState(seed, settings.DEFAULT_MODEL_ID, o.benchModel),
    faults,
    urls: { http: "", https: "", jobSocket: "", loginSocket: "", registry: "" },
    options: { tokenTtlMs, autoJobs: o.autoJobs, benchModel: o.benchModel },
    seed,
  };

  const httpServer = createServer();
  const jobServer = createServer();
  const loginServer = createServer();
  const tls = makeTls(join(dir, "tls"));
  const httpsServer = createHttpsServer({ cert: readFileSync(tls.certFile), key: readFileSync(tls.keyFile) });
  const ports = {
    http: await listen(httpServer, o.httpPort),
    https: await listen(httpsServer, o.httpsPort),
    jobSocket: await listen(jobServer, o.jobSocketPort),
    loginSocket: await listen(loginServer, o.loginSocketPort),
    registry: null as number | null,
  };
  ctx.urls.http = `http://127.0.0.1:${ports.http}`;
  ctx.urls.https = `https://127.0.0.1:${ports.https}`;
  ctx.urls.jobSocket = `http://127.0.0.1:${ports.jobSocket}`;
  ctx.urls.loginSocket = `http://127.0.0.1:${ports.loginSocket}`;

  let registry: Registry | null = null;
  if (o.registry) {
    registry = await startRegistry(ctx, join(dir, "registry"), o.registryPort);
    ports.registry = registry.port;
    ctx.urls.registry = `127.0.0.1:${registry.port}`;
  } else {
    ctx.urls.registry = "127.0.0.1:1";
  }

  const update = new UpdateService(ctx, join(dir, "update"), o.updateVersion, o.updatePackage);
  const sockets = new SocketServices(ctx, jobServer, loginServer);
  if (o.orderEvery > 0) sockets.startOrderTimer(o.orderEvery);

  const reportPublicKey = randomBytes(16).toString("hex");
  const measurementId = "G-" + randomBytes(5).toString("hex").toUpperCase();
  const clientEnv: Record<string, string> = {
    ZEVA_AI_BASE_URL: ctx.urls.http,
    APP_SOCKET_URL: ctx.urls.loginSocket,
    APP_SOCKET_USERNAME: settings.APP_SOCKET_USERNAME,
    APP_SOCKET_PASSWORD: settings.APP_SOCKET_PASSWORD,
    ACCOUNT_SERVICE_NAME: settings.ACCOUNT_SERVICE_NAME,
    ZEVA_AI_API_KEY: settings.ZEVA_AI_API_KEY,
    JOB_LOG_SOCKET_URL: ctx.urls.jobSocket,
    JOB_LOG_SOCKET_USERNAME: settings.JOB_LOG_SOCKET_USERNAME,
    JOB_LOG_SOCKET_PASSWORD: settings.JOB_LOG_SOCKET_PASSWORD,
    ACCOUNT_BASE_URL: ctx.urls.https,
    WEBSITE_BUY_NODE_URL: `${ctx.urls.http}/buy-node`,
    ACCOUNT_LOGIN_BASE_URL: `${ctx.urls.http}/account`,
    SIGNING_KEY_ZEVA_AI_PRODUCTION: settings.SIGNING_KEY_ZEVA_AI_PRODUCTION,
    SIGNING_KEY_ZEVA_AI_DEVELOPMENT: settings.SIGNING_KEY_ZEVA_AI_DEVELOPMENT,
    SIGNING_KEY_ACCOUNT_PRODUCTION: settings.SIGNING_KEY_ACCOUNT_PRODUCTION,
    SIGNING_KEY_ACCOUNT_DEVELOPMENT: settings.SIGNING_KEY_ACCOUNT_DEVELOPMENT,
    CLIENT_IDENTIFIER: settings.CLIENT_IDENTIFIER,
    EXTRA_CA_FILE: tls.caFile,
    REPORT_DSN: `http://${reportPublicKey}@127.0.0.1:${ports.http}/1`,
    UPDATE_HOST: ctx.urls.https,
    UPDATE_PUBKEY: update.publicKey,
    DEFAULT_MODEL_ID: settings.DEFAULT_MODEL_ID,
    ANALYTICS_MEASUREMENT_ID: measurementId,
    ANALYTICS_SCRIPT_URL: `${ctx.urls.http}/gtag/js`,
  };

  const info = (): Info => ({
    pid: process.pid,
    dir,
    ports,
    urls: { ...ctx.urls, control: `${ctx.urls.http}/__localnet` },
    env: clientEnv,
    settings,
    reportPublicKey,
    measurementId,
    caFile: tls.caFile,
    updatePublicKey: update.publicKey,
    defaultModelId: settings.DEFAULT_MODEL_ID,
    members: ctx.state.members.map(({ accountId, fullName, email, phone, password }) => ({
      accountId,
      fullName,
      email,
      phone,
      password,
    })),
    models: ctx.state.models.map((m) => ({
      id: m.id,
      name: m.name,
      dockerName: `${ctx.urls.registry}/${m.repo}:${m.tag}`,
      listed: m.listed,
      pushed: m.pushed,
      olderTags: m.olderTags.map((t) => `${ctx.urls.registry}/${m.repo}:${t}`),
    })),
  });

  const app = express();
  app.disable("x-powered-by");
  app.use(cors);
  app.use(
    "/__localnet",
    controlRouter(ctx, {
      info,
      sockets,
      extend: (router) => {
        update.controlRoutes(router);
        registry?.controlRoutes(router);
      },
    }),
  );
  app.use(networkRouter(ctx));
  app.use(reportCollector(ctx, reportPublicKey));
  app.use(analyticsCollector(ctx));
  app.use(webPages(ctx));
  app.use((req, res) => {
    res.status(404).json({ status: 404, message: `no such endpoint: ${req.method} ${req.path}` });
  });
  app.use(jsonErrors);
  httpServer.on("request", app);

  const secure = express();
  secure.disable("x-powered-by");
  secure.use(accountRouter(ctx));
  secure.use(update.router());
  secure.use((req, res) => {
    res.status(404).json({ status: 404, message: `no such endpoint: ${req.method} ${req.path}` });
  });
  secure.use(jsonErrors);
  httpsServer.on("request", secure);

  let stopped = false;
  const stop = async () => {
    if (stopped) return;
    stopped = true;
    faults.releaseHeld();
    await sockets.close();
    await Promise.all([close(httpServer), close(httpsServer), close(jobServer), close(loginServer)]);
    await registry?.stop();
    if (ownDir) rmSync(dir, { recursive: true, force: true });
  };
  return { ctx, info: info(), sockets, stop };
}
