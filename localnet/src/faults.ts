// Fault switches that tests set per target through the control API.
// Targets: an HTTP path of the network API ("/v2/api/member/info"),
// "account:login", "account:logout", "update:manifest", "update:package",
// "report", "analytics", "socket:job", "socket:login", "registry:blob" (any
// blob, the image config included), "registry:layer" (layer blobs only),
// "registry:manifest".
import type { Response } from "express";
import type { Socket } from "node:net";

export type FaultSpec = {
  // HTTP: answer this status with an ApiReply carrying `detail`/`message`.
  status?: number;
  detail?: string;
  message?: string;
  // Wait this long first; then the other switches (or the normal answer).
  delayMs?: number;
  // Never answer (the connection stays open until localnet stops or resets).
  hang?: boolean;
  // Wait until the faults are cleared (or localnet resets or stops); then
  // the other switches (or the normal answer).
  hold?: boolean;
  // Close the connection without an answer.
  drop?: boolean;
  // Answer 200 with a body that is not JSON.
  malformed?: boolean;
  // Network API: a successful reply's `data` with these fields replaced (a
  // reward answered as text, say); the request's work is done as usual.
  dataFields?: Record<string, unknown>;
  // Network API and sign-in: do the request's work first (a job is credited,
  // a token issued) and only then play status/hang/drop/malformed, as when
  // a reply is lost. Otherwise the fault takes the place of the work.
  afterProcessing?: boolean;
  // Sockets: refuse the connect packet; close the socket after connecting;
  // send orders that fail validation; send every order twice.
  refuseAuth?: boolean;
  dropSocket?: boolean;
  malformedOrder?: boolean;
  duplicateOrder?: boolean;
  // Registry: answer blobs 404; cut the connection halfway through a blob.
  blob404?: boolean;
  dropMidBlob?: boolean;
  // Network API: read the request's body at this steady rate, as a slow
  // link carries it; stop reading it after this many bytes, as a link that
  // stops moving, the connection then open until localnet resets or stops
  // or the faults are cleared.
  readBytesPerSecond?: number;
  stallAfterBytes?: number;
  // How many times it applies (absent: until cleared).
  times?: number;
};

export type Fault = FaultSpec & { target: string; hits: number };

const KNOWN_KEYS = new Set([
  "status",
  "detail",
  "message",
  "delayMs",
  "hang",
  "hold",
  "drop",
  "malformed",
  "afterProcessing",
  "dataFields",
  "refuseAuth",
  "dropSocket",
  "malformedOrder",
  "duplicateOrder",
  "blob404",
  "dropMidBlob",
  "readBytesPerSecond",
  "stallAfterBytes",
  "times",
]);

export function validateFault(spec: Record<string, unknown>): string | null {
  for (const key of Object.keys(spec)) if (key !== "target" && !KNOWN_KEYS.has(key)) return `unknown fault switch ${key}`;
  if (
    spec.status !== undefined &&
    (!Number.isInteger(spec.status) || (spec.status as number) < 100 || (spec.status as number) > 599)
  ) {
    return "status must be an HTTP status";
  }
  if (spec.delayMs !== undefined && (typeof spec.delayMs !== "number" || spec.delayMs < 0 || spec.delayMs > 600000)) {
    return "delayMs must be 0 to 600000";
  }
  if (
    spec.dataFields !== undefined &&
    (spec.dataFields === null || typeof spec.dataFields !== "object" || Array.isArray(spec.dataFields))
  ) {
    return "dataFields must be an object";
  }
  if (spec.readBytesPerSecond !== undefined && (typeof spec.readBytesPerSecond !== "number" || !(spec.readBytesPerSecond > 0))) {
    return "readBytesPerSecond must be above 0";
  }
  if (spec.stallAfterBytes !== undefined && (!Number.isInteger(spec.stallAfterBytes) || (spec.stallAfterBytes as number) < 0)) {
    return "stallAfterBytes must be a whole number of bytes";
  }
  if (spec.times !== undefined && (!Number.isInteger(spec.times) || (spec.times as number) < 1))
    return "times must be at least 1";
  return null;
}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class Faults {
  private readonly active = new Map<string, Fault>();
  private readonly held = new Set<Socket>();
  // The answers that `hold` keeps back.
  private waiting: (() => void)[] = [];

  set(target: string, spec: FaultSpec): Fault {
    const fault = { ...spec, target, hits: 0 };
    this.active.set(target, fault);
    return fault;
  }

  clear(target?: string): void {
    if (target === undefined) this.active.clear();
    else this.active.delete(target);
  }

  list(): Fault[] {
    return [...this.active.values()];
  }

  // The fault for this target, counted as used once.
  take(target: string): Fault | null {
    const fault = this.active.get(target);
    if (!fault) return null;
    fault.hits += 1;
    if (fault.times !== undefined && fault.hits >= fault.times) this.active.delete(target);
    return fault;
  }

  // What a fault makes an answer wait for: its delay, then with `hold` the
  // clearing of the faults.
  async before(fault: Fault | null): Promise<void> {
    if (fault?.delayMs) await sleep(fault.delayMs);
    if (fault?.hold) await new Promise<void>((resolve) => this.waiting.push(resolve));
  }

  // Hung connections are ended when the faults are cleared or localnet
  // resets or stops; held answers go on then.
  hold(socket: Socket): void {
    this.held.add(socket);
    socket.once("close", () => this.held.delete(socket));
  }

  releaseHeld(): void {
    for (const socket of this.held) socket.destroy();
    this.held.clear();
    for (const go of this.waiting.splice(0)) go();
  }
}

// Whether the fault answers in place of the normal reply.
export function takesOver(fault: Fault | null): fault is Fault {
  return !!fault && (!!fault.hang || !!fault.drop || !!fault.malformed || fault.status !== undefined);
}

// Plays an HTTP fault: its wait, then the reply it stands for. Answers true
// when the fault took over the reply.
export async function playHttpFault(fault: Fault | null, res: Response, faults: Faults): Promise<boolean> {
  if (!fault) return false;
  await faults.before(fault);
  return playTakeover(fault, res, faults);
}

export function playTakeover(fault: Fault, res: Response, faults: Faults): boolean {
  if (fault.hang) {
    faults.hold(res.req.socket);
    return true;
  }
  if (fault.drop) {
    res.req.socket.destroy();
    return true;
  }
  if (fault.malformed) {
    res.status(200).type("application/json").send('{"status":200,"data":{"oops"');
    return true;
  }
  if (fault.status !== undefined) {
    const body: Record<string, unknown> = { status: fault.status };
    if (fault.detail !== undefined) body.detail = fault.detail;
    if (fault.message !== undefined) body.message = fault.message;
    body.data = null;
    res.status(fault.status).json(body);
    return true;
  }
  return false;
}
