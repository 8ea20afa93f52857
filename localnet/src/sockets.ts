// The network's two Socket.IO services: the job socket ("register" from the
// client, "new_order" and "error" to it) and the login socket
// ("login_qr_response" once a QR code is scanned).
import type { Server as HttpServer } from "node:http";
import { Server, type Socket } from "socket.io";
import type { Context } from "./context.ts";
import { PAGE_ORIGINS } from "./cors.ts";
import { makeOrder, type JobKind, type JobOrder } from "./jobs.ts";
import { recordJob } from "./network_handlers.ts";
import { issueToken, nextSeq, pushBounded, findMember } from "./state.ts";

export type SocketKind = "job" | "login";

type Auth = { service?: unknown; username?: unknown; password?: unknown; deviceToken?: unknown };
// What a connection carries between its handshake and its connect handler.
type SocketData = { dropAfterConnect?: boolean };

export type Connection = {
  id: string;
  kind: SocketKind;
  deviceToken: string | null;
  headers: Record<string, string>;
  models: string[] | null;
  connectedAt: string;
};

const JOB_HEADERS = ["my-platform", "identifier-for-vendor", "device-token", "app-version"];

function note(ctx: Context, socket: SocketKind, socketId: string, event: string, payload: unknown, problems: string[] = []) {
  pushBounded(ctx.state.socketEvents, {
    seq: nextSeq(ctx.state),
    at: new Date().toISOString(),
    socket,
    socketId,
    event,
    payload,
    problems,
  });
}

// Why the connect packet is refused, or null.
export function authProblem(ctx: Context, kind: SocketKind, auth: Auth): string | null {
  const s = ctx.settings;
  const [user, pass] =
    kind === "job" ? [s.JOB_LOG_SOCKET_USERNAME, s.JOB_LOG_SOCKET_PASSWORD] : [s.APP_SOCKET_USERNAME, s.APP_SOCKET_PASSWORD];
  if (auth.service !== s.ACCOUNT_SERVICE_NAME) return "unknown service";
  if (auth.username !== user || auth.password !== pass) return "wrong username or password";
  if (kind === "job" && (typeof auth.deviceToken !== "string" || auth.deviceToken === "")) return "a device token is required";
  if (kind === "login" && auth.deviceToken !== null && typeof auth.deviceToken !== "string") {
    return "deviceToken must be a text or null";
  }
  return null;
}

// The "register" payload: the JSON text of {"models": [types]}.
export function parseRegister(payload: unknown): string[] | string {
  if (typeof payload !== "string") return "the payload must be a JSON text";
  let value: unknown;
  try {
    value = JSON.parse(payload);
  } catch {
    return "the payload is not JSON";
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return "the payload must be an object";
  const keys = Object.keys(value);
  const models = (value as { models?: unknown }).models;
  if (keys.join(",") !== "models" || !Array.isArray(models) || models.some((m) => typeof m !== "string")) {
    return 'the payload must be {"models": [texts]}';
  }
  return models as string[];
}

export class SocketServices {
  readonly job: Server;
  readonly login: Server;
  private readonly connections = new Map<string, Connection>();
  private orderTimer: NodeJS.Timeout | null = null;

  constructor(
    private readonly ctx: Context,
    jobHttp: HttpServer,
    loginHttp: HttpServer,
  ) {
    const cors = { origin: PAGE_ORIGINS, allowedHeaders: JOB_HEADERS };
    this.job = new Server(jobHttp, { path: "/socket.io", cors, serveClient: false });
    this.login = new Server(loginHttp, { path: "/socket.io", cors, serveClient: false });
    this.setUp("job", this.job);
    this.setUp("login", this.login);
  }

  private setUp(kind: SocketKind, io: Server): void {
    io.use((socket, next) => {
      const auth = (socket.handshake.auth ?? {}) as Auth;
      const fault = this.ctx.faults.take(`socket:${kind}`);
      const problem = fault?.refuseAuth ? "refused by a fault switch" : authProblem(this.ctx, kind, auth);
      if (problem) {
        note(this.ctx, kind, socket.id, "refused", { service: auth.service, username: auth.username }, [problem]);
        next(new Error(`Unauthorized: ${problem}`));
        return;
      }
      if (fault?.dropSocket) (socket.data as SocketData).dropAfterConnect = true;
      next();
    });
    io.on("connection", (socket) => this.connected(kind, socket));
  }

  private connected(kind: SocketKind, socket: Socket): void {
    const auth = socket.handshake.auth as Auth;
    const headers: Record<string, string> = {};
    for (const name of JOB_HEADERS) {
      const value = socket.handshake.headers[name];
      if (typeof value === "string") headers[name] = value;
    }
    const connection: Connection = {
      id: socket.id,
      kind,
      deviceToken: typeof auth.deviceToken === "string" ? auth.deviceToken : null,
      headers,
      models: null,
      connectedAt: new Date().toISOString(),
    };
    this.connections.set(socket.id, connection);
    note(this.ctx, kind, socket.id, "connect", { deviceToken: connection.deviceToken, headers });
    socket.on("disconnect", (reason) => {
      this.connections.delete(socket.id);
      note(this.ctx, kind, socket.id, "disconnect", { reason });
    });
    if (kind === "job") {
      socket.on("register", (payload: unknown) => {
        const models = parseRegister(payload);
        if (typeof models === "string") {
          note(this.ctx, kind, socket.id, "register", payload, [models]);
          socket.emit("error", { message: `Invalid register payload: ${models}` });
          return;
        }
        connection.models = models;
        note(this.ctx, kind, socket.id, "register", payload);
      });
    }
    if ((socket.data as SocketData).dropAfterConnect) setTimeout(() => socket.disconnect(true), 50);
  }

  list(kind?: SocketKind): Connection[] {
    return [...this.connections.values()].filter((c) => kind === undefined || c.kind === kind);
  }

  private targets(kind: SocketKind, filter: { device?: string; socketId?: string; type?: string }): Socket[] {
    const io = kind === "job" ? this.job : this.login;
    return [...io.sockets.sockets.values()].filter((s) => {
      const c = this.connections.get(s.id);
      if (!c) return false;
      if (filter.socketId !== undefined && s.id !== filter.socketId) return false;
      if (filter.device !== undefined && c.deviceToken !== filter.device) return false;
      if (filter.type !== undefined && !(c.models ?? []).includes(filter.type)) return false;
      return true;
    });
  }

  // Sends one order on the job socket. `raw` sends that value as it is
  // instead of an order; `asText` sends the order as JSON text.
  sendOrder(request: OrderRequest): { order: JobOrder | null; deliveredTo: string[] } | string {
    const { state, urls, settings } = this.ctx;
    const kind: JobKind = request.kind ?? "inline";
    const modelId = request.model ?? (kind === "file" ? "mdl-image-studio" : settings.DEFAULT_MODEL_ID);
    const model = state.models.find((m) => m.id === modelId);
    if (!model) return `no model ${modelId}`;
    const fault = this.ctx.faults.take("socket:job");
    let order: JobOrder | null = null;
    let payload: unknown;
    if (request.raw !== undefined) {
      payload = request.raw;
    } else {
      order = makeOrder({
        kind,
        model,
        registry: urls.registry,
        base: urls.http,
        reward: request.reward,
        steps: request.steps,
        stepMs: request.stepMs,
        id: request.id,
      });
      if (request.image !== undefined) order.dockerConfig.image = request.image;
      recordJob(this.ctx, { order, kind, via: "socket" });
      payload = request.asText ? JSON.stringify(order) : order;
      if (fault?.malformedOrder) {
        const { orderId: _gone, ...rest } = order;
        payload = { ...rest, reward: String(order.reward) };
      }
    }
    const sockets = this.targets("job", {
      device: request.device,
      socketId: request.socketId,
      type: request.onlyRegistered ? model.type : undefined,
    });
    for (const socket of sockets) {
      socket.emit("new_order", payload);
      if (fault?.duplicateOrder) socket.emit("new_order", payload);
      note(this.ctx, "job", socket.id, "new_order", payload);
    }
    return { order, deliveredTo: sockets.map((s) => s.id) };
  }

  sendJobError(message: string, socketId?: string): string[] {
    const sockets = this.targets("job", { socketId });
    for (const socket of sockets) {
      socket.emit("error", { message });
      note(this.ctx, "job", socket.id, "error", { message });
    }
    return sockets.map((s) => s.id);
  }

  // A member's phone scans a QR code: the device that asked for it hears
  // "login_qr_response" with a fresh access token.
  scan(code: string | undefined, who: string | undefined): { accessToken: string; deliveredTo: string[]; code: string } | string {
    const { state } = this.ctx;
    const qr = code === undefined ? state.qrCodes[state.qrCodes.length - 1] : state.qrCodes.find((q) => q.code === code);
    if (!qr) return code === undefined ? "no QR code has been handed out" : `no QR code ${code}`;
    const member = findMember(state, who ?? state.members[0]?.accountId ?? "");
    if (!member) return `no member ${who}`;
    const token = issueToken(state, member.accountId, this.ctx.options.tokenTtlMs);
    qr.scanned = true;
    const sockets = this.targets("login", qr.device ? { device: qr.device } : {});
    const fault = this.ctx.faults.take("socket:login");
    for (const socket of sockets) {
      if (fault?.dropSocket) {
        socket.disconnect(true);
        continue;
      }
      const payload = fault?.malformedOrder ? { token: token.accessToken } : { accessToken: token.accessToken };
      socket.emit("login_qr_response", payload);
      if (fault?.duplicateOrder) socket.emit("login_qr_response", payload);
      note(this.ctx, "login", socket.id, "login_qr_response", { accessToken: "<issued>" });
    }
    return { accessToken: token.accessToken, deliveredTo: sockets.map((s) => s.id), code: qr.code };
  }

  // Demo: every `seconds`, an order to each job socket that registered a
  // type of a model the registry holds.
  startOrderTimer(seconds: number): void {
    let turn = 0;
    this.orderTimer = setInterval(() => {
      for (const c of this.list("job")) {
        const model = this.ctx.state.models.find((m) => m.listed && m.pushed && (c.models ?? []).includes(m.type));
        if (!model) continue;
        turn += 1;
        const kind: JobKind = model.id === "mdl-image-studio" || turn % 3 === 0 ? "file" : "inline";
        this.sendOrder({ kind, model: model.id, socketId: c.id });
      }
    }, seconds * 1000);
  }

  disconnectAll(): void {
    this.job.disconnectSockets(true);
    this.login.disconnectSockets(true);
  }

  // Closes the connections of one service, as a network outage would.
  disconnectKind(kind: SocketKind): string[] {
    const io = kind === "job" ? this.job : this.login;
    const ids = [...io.sockets.sockets.keys()];
    io.disconnectSockets(true);
    return ids;
  }

  async close(): Promise<void> {
    if (this.orderTimer) clearInterval(this.orderTimer);
    await Promise.all([this.job.close(), this.login.close()]);
  }
}

export type OrderRequest = {
  kind?: JobKind;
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
