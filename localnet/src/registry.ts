// The image registry: Debian's docker-registry on a private port with its
// storage in the work folder, behind a small proxy on the public port that
// records requests and plays the registry's fault switches. The job and
// model images are pushed over the registry's HTTP API at start.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, openSync, writeFileSync } from "node:fs";
import { createServer, request, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import type { Router } from "express";
import type { Context } from "./context.ts";
import { sleep } from "./faults.ts";
import { baseLayer, imageOf, MANIFEST_TYPE, modelLayer, type Blob, type Image, type Layer } from "./images.ts";
import { BENCH_MODEL, type ModelSpec } from "./models.ts";
import { nextSeq, pushBounded } from "./state.ts";

export type Registry = {
  port: number;
  backendPort: number;
  pushed: string[];
  controlRoutes: (router: Router) => void;
  stop: () => Promise<void>;
};

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const port = (s.address() as AddressInfo).port;
      s.close(() => resolve(port));
    });
  });
}

async function waitForRegistry(base: string, child: ChildProcess, log: string): Promise<void> {
  for (let i = 0; i < 300; i++) {
    if (child.exitCode !== null) throw new Error(`docker-registry ended with ${child.exitCode}; see ${log}`);
    try {
      const res = await fetch(`${base}/v2/`);
      if (res.status === 200) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error(`docker-registry did not answer within 30 s; see ${log}`);
}

async function pushBlob(base: string, repo: string, blob: Blob, mountFrom: string | null): Promise<void> {
  const head = await fetch(`${base}/v2/${repo}/blobs/${blob.digest}`, { method: "HEAD" });
  if (head.status === 200) return;
  const mount = mountFrom ? `?mount=${blob.digest}&from=${mountFrom}` : "";
  const start = await fetch(`${base}/v2/${repo}/blobs/uploads/${mount}`, { method: "POST" });
  if (start.status === 201) return;
  if (start.status !== 202) throw new Error(`starting an upload to ${repo} answered ${start.status}`);
  const location = new URL(start.headers.get("location") ?? "", base);
  location.searchParams.set("digest", blob.digest);
  const put = await fetch(location, {
    method: "PUT",
    headers: { "Content-Type": "application/octet-stream", "Content-Length": String(blob.size) },
    body: blob.bytes,
  });
  if (put.status !== 201) throw new Error(`uploading ${blob.digest} to ${repo} answered ${put.status}: ${await put.text()}`);
}

export async function pushImage(base: string, repo: string, tag: string, image: Image, mountFrom: string | null): Promise<void> {
  for (const layer of image.layers) await pushBlob(base, repo, layer, mountFrom);
  await pushBlob(base, repo, image.config, null);
  const res = await fetch(`${base}/v2/${repo}/manifests/${tag}`, {
    method: "PUT",
    headers: { "Content-Type": MANIFEST_TYPE },
    body: image.manifest,
  });
  if (res.status !== 201) throw new Error(`pushing ${repo}:${tag} answered ${res.status}: ${await res.text()}`);
}

function images(models: ModelSpec[], base: Layer): Array<{ repo: string; tag: string; image: Image }> {
  const out = [];
  for (const m of models) {
    if (!m.pushed) continue;
    for (const tag of [...m.olderTags, m.tag]) {
      const reference = `${m.repo}:${tag}`;
      const layers = [base, modelLayer(reference, m.id === BENCH_MODEL.id ? 100 : 0)];
      out.push({ repo: m.repo, tag, image: imageOf(layers, { "zeva.model": m.id, "zeva.version": tag }) });
    }
  }
  return out;
}

// The proxy in front of the registry.
function proxy(ctx: Context, backendPort: number, layerDigests: Set<string>) {
  return (req: IncomingMessage, res: ServerResponse) => {
    const path = req.url ?? "/";
    const isBlob =
      /^\/v2\/.+\/blobs\/sha256:[0-9a-f]{64}$/.test(path.split("?")[0]) && (req.method === "GET" || req.method === "HEAD");
    const isManifest = /^\/v2\/.+\/manifests\/[^/]+$/.test(path.split("?")[0]) && (req.method === "GET" || req.method === "HEAD");
    const record = {
      seq: nextSeq(ctx.state),
      at: new Date().toISOString(),
      service: "registry",
      method: req.method ?? "",
      path,
      headers: [] as Array<[string, string]>,
      body: "",
      status: 0,
      message: "",
      problems: [] as string[],
      accountId: null,
    };
    pushBounded(ctx.state.requests, record);
    const digest = path.split("?")[0].split("/").pop() ?? "";
    const fault = isBlob
      ? ((layerDigests.has(digest) ? ctx.faults.take("registry:layer") : null) ?? ctx.faults.take("registry:blob"))
      : isManifest
        ? ctx.faults.take("registry:manifest")
        : null;
    const go = async () => {
      await ctx.faults.before(fault);
      if (fault?.hang) {
        ctx.faults.hold(req.socket);
        record.message = "fault: hang";
        return;
      }
      if (fault?.drop) {
        record.message = "fault: drop";
        req.socket.destroy();
        return;
      }
      if (fault?.blob404 || fault?.status !== undefined) {
        const status = fault.blob404 ? 404 : fault.status!;
        record.status = status;
        record.message = "fault";
        res.writeHead(status, { "Content-Type": "application/json" });
        res.end(
          JSON.stringify({
            errors: [
              {
                code: fault.blob404 ? "BLOB_UNKNOWN" : "UNKNOWN",
                message: fault.message ?? "fault switch",
                detail: fault.detail ?? null,
              },
            ],
          }),
        );
        return;
      }
      const upstream = request(
        { host: "127.0.0.1", port: backendPort, method: req.method, path, headers: req.headers },
        (answer) => {
          record.status = answer.statusCode ?? 0;
          res.writeHead(answer.statusCode ?? 502, answer.headers);
          if (fault?.dropMidBlob && req.method === "GET") {
            const half = Math.floor(Number(answer.headers["content-length"] ?? 0) / 2);
            let sent = 0;
            record.message = "fault: dropped mid-blob";
            answer.on("data", (chunk: Buffer) => {
              if (sent >= half) return;
              const part = chunk.subarray(0, Math.max(0, half - sent));
              sent += part.length;
              res.write(part);
              if (sent >= half) {
                answer.destroy();
                setTimeout(() => res.socket?.destroy(), 20);
              }
            });
            return;
          }
          answer.pipe(res);
        },
      );
      upstream.on("error", (error) => {
        record.status = 502;
        record.message = error.message;
        if (!res.headersSent) res.writeHead(502, { "Content-Type": "text/plain" });
        res.end("registry unavailable");
      });
      req.pipe(upstream);
    };
    void go();
  };
}

export async function startRegistry(ctx: Context, dir: string, publicPort: number): Promise<Registry> {
  const storage = join(dir, "storage");
  mkdirSync(storage, { recursive: true });
  const backendPort = await freePort();
  const config = join(dir, "config.yml");
  writeFileSync(
    config,
    `version: 0.1\nlog:\n  level: warn\nstorage:\n  filesystem:\n    rootdirectory: ${storage}\n  delete:\n    enabled: true\nhttp:\n  addr: 127.0.0.1:${backendPort}\n`,
  );
  const logFile = join(dir, "registry.log");
  const log = openSync(logFile, "a");
  const child = spawn("/usr/bin/docker-registry", ["serve", config], { stdio: ["ignore", log, log] });
  // The registry must not outlive localnet, however localnet ends.
  const killOnExit = () => child.kill("SIGKILL");
  process.once("exit", killOnExit);
  child.once("exit", () => process.removeListener("exit", killOnExit));
  const backend = `http://127.0.0.1:${backendPort}`;
  const stopChild = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill("SIGTERM");
    for (let i = 0; i < 50 && child.exitCode === null && child.signalCode === null; i++) await sleep(100);
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
  };
  let server: Server | null = null;
  try {
    await waitForRegistry(backend, child, logFile);
    const base = baseLayer();
    const pushed: string[] = [];
    let first: string | null = null;
    const all = images(ctx.state.models, base);
    for (const { repo, tag, image } of all) {
      await pushImage(backend, repo, tag, image, first && first !== repo ? first : null);
      first ??= repo;
      pushed.push(`${repo}:${tag}`);
    }
    const layerDigests = new Set(all.flatMap((i) => i.image.layers.map((l) => l.digest)));
    server = createServer(proxy(ctx, backendPort, layerDigests));
    const port = await new Promise<number>((resolve, reject) => {
      server!.once("error", reject);
      server!.listen(publicPort, "127.0.0.1", () => resolve((server!.address() as AddressInfo).port));
    });
    const running = server;
    return {
      port,
      backendPort,
      pushed,
      controlRoutes: (router) => {
        router.get("/registry", (_req, res) => {
          res.json({ address: `127.0.0.1:${port}`, backend, pushed });
        });
      },
      stop: async () => {
        await new Promise<void>((resolve) => {
          running.close(() => resolve());
          running.closeAllConnections();
        });
        await stopChild();
      },
    };
  } catch (error) {
    server?.close();
    await stopChild();
    throw error;
  }
}
