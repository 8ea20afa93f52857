// The answers of the network API's endpoints, once a request has passed the
// checks.
import { randomBytes } from "node:crypto";
import type { Context } from "./context.ts";
import { makeOrder } from "./jobs.ts";
import { modelRecord } from "./models.ts";
import type { FormFile } from "./multipart.ts";
import type { Call, Reply } from "./network_api.ts";
import { appConfig as remoteAppConfig, trainingHistory as historyRecord, withChanges } from "./seed.ts";
import { newDeviceToken, pushBounded, type Job } from "./state.ts";

export type UploadedFile = FormFile;

function member(call: Call) {
  return call.accountId ? call.ctx.state.members.find((m) => m.accountId === call.accountId) : undefined;
}

// Devices that the page names are adopted, also those issued by an earlier
// run of localnet: the page registers once and keeps its token for good.
export function noteDevice(ctx: Context, device: string | null, clientInfo: unknown): void {
  if (!device || ctx.state.devices.has(device)) return;
  const vendor =
    typeof clientInfo === "object" && clientInfo !== null ? (clientInfo as Record<string, unknown>).identifierForVendor : null;
  ctx.state.devices.set(device, {
    device,
    identifierForVendor: typeof vendor === "string" ? vendor : null,
    registeredAt: new Date().toISOString(),
    known: false,
  });
}

export function registerDevice(call: Call): Reply {
  const info = call.fields.get("client_info") as Record<string, unknown> | null;
  const device = newDeviceToken();
  call.ctx.state.devices.set(device, {
    device,
    identifierForVendor: info && typeof info.identifierForVendor === "string" ? info.identifierForVendor : null,
    registeredAt: new Date().toISOString(),
    known: true,
  });
  return { status: 200, data: { device } };
}

export function appConfig(call: Call): Reply {
  return { status: 200, data: withChanges(remoteAppConfig(call.ctx.urls.http), call.ctx.state.appConfigChanges) };
}

export function memberInfo(call: Call): Reply {
  const m = member(call);
  if (!m) return { status: 404, message: "Member not found" };
  const avatar = m.avatar.startsWith("/") ? call.ctx.urls.http + m.avatar : m.avatar;
  const details = { fullName: m.fullName, email: m.email, phone: m.phone, avatar };
  if (m.details === "absent") return { status: 200, data: { accountId: m.accountId } };
  return { status: 200, data: { accountId: m.accountId, memberInfo: m.details === "null" ? null : details } };
}

export function memberBalance(call: Call): Reply {
  const m = member(call);
  if (!m) return { status: 404, message: "Member not found" };
  return { status: 200, data: { accountId: m.accountId, profileView: { allZeva: m.balance, currency: "ZEVA" } } };
}

export function getQr(call: Call): Reply {
  const code = randomBytes(16).toString("hex");
  pushBounded(call.ctx.state.qrCodes, { code, device: call.device, at: new Date().toISOString(), scanned: false });
  return { status: 200, data: { deviceQRCode: code, expiresInSeconds: 39 } };
}

export function startJob(call: Call): Reply {
  const { state, urls, options, settings } = call.ctx;
  let id = state.pollQueue.shift();
  if (id === undefined && options.autoJobs) {
    const model = state.models.find((m) => m.id === settings.DEFAULT_MODEL_ID);
    if (model) {
      const order = makeOrder({ kind: "inline", model, registry: urls.registry, base: urls.http });
      recordJob(call.ctx, { order, kind: "inline", via: "poll" });
      id = order.id;
    }
  }
  const job = id === undefined ? undefined : state.jobs.get(id);
  if (!job) return { status: 404, message: "No job available right now" };
  const { orderId: _dropped, ...withoutOrderId } = job.order;
  return { status: 200, data: withoutOrderId };
}

export function recordJob(ctx: Context, job: Omit<Job, "handedOutAt" | "completedAt" | "completedBy">): Job {
  const full: Job = { ...job, handedOutAt: new Date().toISOString(), completedAt: null, completedBy: null };
  ctx.state.jobs.set(job.order.id, full);
  return full;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

// Credits the job's reward to the member exactly once.
function complete(call: Call, job: Job | undefined): { reply: Reply; reward: number | null } {
  const m = member(call);
  if (!m) return { reply: { status: 404, message: "Member not found" }, reward: null };
  if (!job) return { reply: { status: 404, message: "Job not found" }, reward: null };
  if (job.completedAt) return { reply: { status: 409, message: "Job already completed" }, reward: null };
  job.completedAt = new Date().toISOString();
  job.completedBy = m.accountId;
  m.balance = round2(m.balance + job.order.reward);
  const type =
    call.ctx.state.models.find((s) => job.order.dockerConfig.image.endsWith(`/${s.repo}:${s.tag}`))?.type ?? "TEXT_GENERATION";
  m.history.unshift({
    id: `hist-${job.order.id}`,
    createdAt: job.completedAt,
    modelType: job.order.title.replace(/ job$/, ""),
    type,
    trainTime: Math.max(1, Math.round((Date.parse(job.completedAt) - Date.parse(job.handedOutAt)) / 1000)),
    amount: job.order.reward,
  });
  return { reply: { status: 200 }, reward: job.order.reward };
}

function noteCompletion(call: Call, path: string, jobId: string | null, outcome: { reply: Reply; reward: number | null }) {
  pushBounded(call.ctx.state.completions, {
    at: new Date().toISOString(),
    path,
    jobId,
    accountId: call.accountId ?? "",
    body: Object.fromEntries(call.fields),
    credited: outcome.reward,
    status: outcome.reply.status,
    message: outcome.reply.message ?? "Success",
  });
}

export function completeInline(call: Call): Reply {
  const path = "/api/v3/ai/complete-job";
  const id = call.fields.get("id") as string;
  const payload = call.fields.get("payload");
  if (payload === null || payload === "" || payload === false || payload === 0) {
    const outcome = { reply: { status: 400, message: "payload must not be empty" }, reward: null };
    noteCompletion(call, path, id, outcome);
    return outcome.reply;
  }
  const outcome = complete(call, call.ctx.state.jobs.get(id));
  noteCompletion(call, path, id, outcome);
  if (outcome.reward === null) return outcome.reply;
  return { status: 200, data: { id, reward: outcome.reward, status: "COMPLETED" } };
}

export function completeFile(call: Call): Reply {
  const path = "/api/v6/prompt-app/complete-job";
  const payload = call.fields.get("payload") as string;
  const resultUrl = call.fields.get("resultUrl") as string;
  const job = [...call.ctx.state.jobs.values()].find((j) => j.order.payload === payload);
  if (!call.ctx.state.uploads.some((u) => u.url === resultUrl)) {
    const outcome = { reply: { status: 400, message: "resultUrl names no uploaded file" }, reward: null };
    noteCompletion(call, path, job?.order.id ?? null, outcome);
    return outcome.reply;
  }
  const outcome = complete(call, job);
  noteCompletion(call, path, job?.order.id ?? null, outcome);
  if (outcome.reward === null) return outcome.reply;
  return { status: 200, data: { item: { id: job!.order.id, reward: outcome.reward, resultUrl, status: "COMPLETED" } } };
}

export function upload(call: Call): Reply {
  const file = call.file;
  if (!file) return { status: 400, message: 'the form has no file field "file"' };
  if (file.bytes.length === 0) return { status: 400, message: "the file is empty" };
  const safe = file.filename.replace(/[^A-Za-z0-9._-]/g, "_").slice(0, 120) || "file";
  const name = `${randomBytes(4).toString("hex")}-${safe}`;
  const url = `${call.ctx.urls.http}/cdn/${name}`;
  pushBounded(call.ctx.state.uploads, {
    name,
    url,
    contentType: file.contentType,
    size: file.bytes.length,
    bytes: file.bytes,
    at: new Date().toISOString(),
    accountId: call.accountId ?? "",
  });
  return { status: 200, data: { url, name, size: file.bytes.length } };
}

export function configModels(call: Call): Reply {
  const { state, urls } = call.ctx;
  const items = state.models.filter((m) => m.listed).map((m) => modelRecord(m, urls.registry, urls.http));
  return { status: 200, data: { items, total: items.length } };
}

export function updateDownload(call: Call): Reply {
  const id = call.fields.get("modelId");
  const model = call.ctx.state.models.find((m) => m.id === id);
  if (!model) return { status: 404, message: "Model not found" };
  return { status: 200, data: { modelId: model.id } };
}

export function trainingHistory(call: Call): Reply {
  const m = member(call);
  if (!m) return { status: 404, message: "Member not found" };
  const type = call.fields.get("type");
  const all = historyRecord(m.history, new Date(), m.historyDays, m.unreadableEntries);
  if (type === "ALL") return { status: 200, data: all };
  if (!all.types.some((t) => t.type === type)) return { status: 400, message: "type must be ALL or a history type" };
  return { status: 200, data: { ...all, histories: all.histories.filter((h) => h.type === type) } };
}
