// Everything localnet remembers, in memory; `resetState` brings back the
// start (optionally from a seed file).
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import type { JobKind, JobOrder } from "./jobs.ts";
import { BENCH_MODEL, modelSpecs, type ModelSpec } from "./models.ts";
import { HISTORY_DAYS, makeHistory, SEED_MEMBERS, type Member, type SeedMember } from "./seed.ts";

export type Token = { accessToken: string; refreshToken: string; accountId: string; expiresAt: number };

export type Job = {
  order: JobOrder;
  kind: JobKind;
  via: "socket" | "poll";
  handedOutAt: string;
  completedAt: string | null;
  completedBy: string | null;
};

export type Upload = {
  name: string;
  url: string;
  contentType: string;
  size: number;
  bytes: Buffer;
  at: string;
  accountId: string;
};

export type Completion = {
  at: string;
  path: string;
  jobId: string | null;
  accountId: string;
  body: unknown;
  credited: number | null;
  status: number;
  message: string;
};

export type RequestRecord = {
  seq: number;
  at: string;
  service: string;
  method: string;
  path: string;
  headers: Array<[string, string]>;
  body: string;
  status: number;
  message: string;
  problems: string[];
  accountId: string | null;
  // Set once the answer has gone out (answer_time.ts).
  durationMs?: number;
};

export type Qr = { code: string; device: string | null; at: string; scanned: boolean };

export type Device = { device: string; identifierForVendor: string | null; registeredAt: string; known: boolean };

export type SocketEvent = {
  seq: number;
  at: string;
  socket: "job" | "login";
  socketId: string;
  event: string;
  payload: unknown;
  problems: string[];
};

export type State = {
  members: Member[];
  // Laid over the app configuration of the seed (appConfigChanges.ts).
  appConfigChanges: Record<string, unknown>;
  tokens: Map<string, Token>;
  devices: Map<string, Device>;
  models: ModelSpec[];
  jobs: Map<string, Job>;
  pollQueue: string[];
  uploads: Upload[];
  completions: Completion[];
  requests: RequestRecord[];
  socketEvents: SocketEvent[];
  qrCodes: Qr[];
  reports: unknown[];
  analytics: unknown[];
  notes: string[];
  seq: number;
};

const RECORD_LIMIT = 5000;

export type Seed = { members?: SeedMember[]; tokenTtlMs?: number };

export function readSeed(file: string | undefined): Seed {
  return file ? (JSON.parse(readFileSync(file, "utf8")) as Seed) : {};
}

export function newState(seed: Seed, defaultModelId: string, benchModel: boolean, now = new Date()): State {
  const members = (seed.members ?? SEED_MEMBERS).map((m, i) => {
    const history = makeHistory(i + 1, now);
    const balance = Math.round(history.reduce((s, e) => s + e.amount, 0) * 100) / 100;
    return { ...m, balance, history, historyDays: HISTORY_DAYS, unreadableEntries: 0, details: "object" as const };
  });
  const models = modelSpecs(defaultModelId);
  if (benchModel) models.push({ ...BENCH_MODEL });
  return {
    members,
    appConfigChanges: {},
    tokens: new Map(),
    devices: new Map(),
    models,
    jobs: new Map(),
    pollQueue: [],
    uploads: [],
    completions: [],
    requests: [],
    socketEvents: [],
    qrCodes: [],
    reports: [],
    analytics: [],
    notes: [],
    seq: 0,
  };
}

export function nextSeq(state: State): number {
  state.seq += 1;
  return state.seq;
}

export function pushBounded<T>(list: T[], item: T): void {
  list.push(item);
  if (list.length > RECORD_LIMIT) list.splice(0, list.length - RECORD_LIMIT);
}

// A member by account id, e-mail or phone.
export function findMember(state: State, who: string): Member | undefined {
  return state.members.find((m) => m.accountId === who || m.email === who || m.phone === who);
}

export function issueToken(state: State, accountId: string, ttlMs: number): Token {
  const token: Token = {
    accessToken: "lat_" + randomBytes(24).toString("hex"),
    refreshToken: "lrt_" + randomBytes(24).toString("hex"),
    accountId,
    expiresAt: Date.now() + ttlMs,
  };
  state.tokens.set(token.accessToken, token);
  return token;
}

export function newDeviceToken(): string {
  return "dev_" + randomBytes(20).toString("hex");
}
