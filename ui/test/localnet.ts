// Starts localnet (the local stand-in of the network and every other outside
// service) as a child process for the page's node integration tests, and
// drives it through its control API.
//
//   const net = await startLocalnet();          // in beforeAll / globalSetup
//   window.config = { ...net.env, ENV: "PRODUCTION" } as never;
//   await net.sendOrder({ kind: "inline" });
//   await net.stop();                           // in afterAll
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { afterAll, beforeAll, beforeEach } from "vitest";

// Its fault switches and job orders as localnet itself declares them.
import type { FaultSpec } from "../../localnet/src/faults.ts";
import type { JobOrder } from "../../localnet/src/jobs.ts";

export type { FaultSpec, JobOrder };

const LOCALNET = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "localnet", "bin", "localnet");

export type LocalnetInfo = {
  pid: number;
  dir: string;
  ports: { http: number; https: number; jobSocket: number; loginSocket: number; registry: number | null };
  urls: { http: string; https: string; jobSocket: string; loginSocket: string; registry: string; control: string };
  // The environment the client is started with (window.config takes the
  // EnvConfig names of it).
  env: Record<string, string>;
  settings: Record<string, string>;
  reportPublicKey: string;
  measurementId: string;
  caFile: string;
  updatePublicKey: string;
  defaultModelId: string;
  members: Array<{ accountId: string; fullName: string; email: string; phone: string; password: string }>;
  models: Array<{ id: string; name: string; dockerName: string; listed: boolean; pushed: boolean; olderTags: string[] }>;
};

export type OrderRequest = {
  kind?: "inline" | "file" | "fail";
  model?: string;
  reward?: number;
  steps?: number;
  stepMs?: number;
  id?: string;
  image?: string;
  device?: string;
  socketId?: string;
  onlyRegistered?: boolean;
  asText?: boolean;
  raw?: unknown;
};

export class LocalnetError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(`localnet answered ${status}: ${JSON.stringify(body)}`);
  }
}

export type Localnet = {
  info: LocalnetInfo;
  env: Record<string, string>;
  url: string;
  controlUrl: string;
  stop: () => Promise<void>;
  control: <T = unknown>(method: string, path: string, body?: unknown) => Promise<T>;
  reset: (disconnectSockets?: boolean) => Promise<void>;
  setFault: (target: string, spec: FaultSpec) => Promise<void>;
  clearFaults: (target?: string) => Promise<void>;
  sendOrder: (order?: OrderRequest) => Promise<{ order: JobOrder | null; deliveredTo: string[] }>;
  queueJob: (job?: OrderRequest) => Promise<JobOrder>;
  scanQr: (member?: string, code?: string) => Promise<{ accessToken: string; deliveredTo: string[]; code: string }>;
  issueToken: (
    member?: string,
    ttlMs?: number,
  ) => Promise<{ accessToken: string; refreshToken: string; accountId: string; expiresAt: number }>;
  expireToken: (token: string) => Promise<void>;
  balance: (member?: string) => Promise<number>;
  requests: (filter?: { path?: string; service?: string; since?: number }) => Promise<RecordedRequest[]>;
  registers: (since?: number) => Promise<SocketEvent[]>;
  socketEvents: (filter?: { socket?: "job" | "login"; event?: string; since?: number }) => Promise<SocketEvent[]>;
  sockets: (
    kind?: "job" | "login",
  ) => Promise<
    Array<{ id: string; kind: string; deviceToken: string | null; headers: Record<string, string>; models: string[] | null }>
  >;
  uploads: () => Promise<Array<{ name: string; url: string; contentType: string; size: number; at: string; accountId: string }>>;
  completions: () => Promise<
    Array<{
      path: string;
      jobId: string | null;
      accountId: string;
      body: unknown;
      credited: number | null;
      status: number;
      message: string;
    }>
  >;
  reports: (since?: number) => Promise<unknown[]>;
  events: (since?: number) => Promise<Array<{ tid: string | null; en: string | null; params: Record<string, string> }>>;
  setModelListed: (id: string, listed: boolean) => Promise<void>;
};

export type RecordedRequest = {
  seq: number;
  service: string;
  method: string;
  path: string;
  headers: Array<[string, string]>;
  body: string;
  status: number;
  message: string;
  problems: string[];
  accountId: string | null;
};

export type SocketEvent = {
  seq: number;
  socket: "job" | "login";
  socketId: string;
  event: string;
  payload: unknown;
  problems: string[];
};

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function query(params: Record<string, string | number | undefined>): string {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v !== undefined) q.set(k, String(v));
  const text = q.toString();
  return text ? `?${text}` : "";
}

// args: extra command-line options of localnet (e.g. ["--no-registry"]).
// The registry is off unless asked for: page tests do not pull images.
export async function startLocalnet(
  options: { args?: string[]; registry?: boolean; timeoutMs?: number } = {},
): Promise<Localnet> {
  const dir = mkdtempSync(join(tmpdir(), "localnet-ui-"));
  const infoFile = join(dir, "info.json");
  const args = ["--dir", join(dir, "work"), "--info-file", infoFile, "--quiet", "--exit-with-parent", ...(options.args ?? [])];
  if (!options.registry) args.push("--no-registry");
  // A process group of its own, so that whatever it started goes with it.
  const child: ChildProcess = spawn(LOCALNET, args, { stdio: ["ignore", "ignore", "pipe"], detached: true });
  let stderr = "";
  child.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const deadline = Date.now() + (options.timeoutMs ?? 60000);
  while (!existsSync(infoFile)) {
    if (child.exitCode !== null) throw new Error(`localnet ended with ${child.exitCode}: ${stderr}`);
    if (Date.now() > deadline) {
      child.kill("SIGTERM");
      throw new Error("localnet did not start in time");
    }
    await sleep(50);
  }
  const info = JSON.parse(readFileSync(infoFile, "utf8")) as LocalnetInfo;
  const controlUrl = info.urls.control;

  const control = async <T>(method: string, path: string, body?: unknown): Promise<T> => {
    const res = await fetch(controlUrl + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let value: unknown = text;
    try {
      value = text ? JSON.parse(text) : null;
    } catch {
      // not JSON: keep the text
    }
    if (!res.ok) throw new LocalnetError(res.status, value);
    return value as T;
  };

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      await Promise.race([ended, sleep(20000)]);
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    }
    try {
      if (child.pid !== undefined) process.kill(-child.pid, "SIGKILL");
    } catch {
      // the group is gone already
    }
    rmSync(dir, { recursive: true, force: true });
  };

  const firstMember = info.members[0]?.accountId ?? "";
  return {
    info,
    env: info.env,
    url: info.urls.http,
    controlUrl,
    stop,
    control,
    reset: async (disconnectSockets = false) => void (await control("POST", "/reset", { disconnectSockets })),
    setFault: async (target, spec) => void (await control("PUT", "/faults", { target, ...spec })),
    clearFaults: async (target) => void (await control("DELETE", `/faults${query({ target })}`)),
    sendOrder: (order = {}) => control("POST", "/orders", order),
    queueJob: async (job = {}) => (await control<{ order: JobOrder }>("POST", "/jobs", job)).order,
    scanQr: (member, code) => control("POST", "/qr/scan", { member, code }),
    issueToken: (member, ttlMs) => control("POST", "/tokens", { member, ttlMs }),
    expireToken: async (token) => void (await control("POST", "/tokens/expire", { token })),
    balance: async (member = firstMember) =>
      (await control<{ balance: number }>("GET", `/members/${encodeURIComponent(member)}/balance`)).balance,
    requests: (filter = {}) => control("GET", `/requests${query(filter)}`),
    registers: (since) => control("GET", `/registers${query({ since })}`),
    socketEvents: (filter = {}) => control("GET", `/socket-events${query(filter)}`),
    sockets: (kind) => control("GET", `/sockets${query({ kind })}`),
    uploads: () => control("GET", "/uploads"),
    completions: () => control("GET", "/completions"),
    reports: (since) => control("GET", `/reports${query({ since })}`),
    events: (since) => control("GET", `/events${query({ since })}`),
    setModelListed: async (id, listed) => void (await control("POST", `/models/${encodeURIComponent(id)}`, { listed })),
  };
}

// One localnet for a test file: started before its first test, reset before
// each (ahead of the file's own beforeEach hooks) and stopped after the last.
export function localnetForFile(): () => Localnet {
  let net: Localnet | undefined;
  beforeAll(async () => {
    net = await startLocalnet();
  });
  afterAll(async () => {
    await net?.stop();
  });
  beforeEach(async () => {
    await net?.reset();
  });
  return () => {
    if (!net) throw new Error("localnet has not started");
    return net;
  };
}
