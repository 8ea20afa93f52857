// Job and model images built without a Docker engine: a shared busybox
// layer with the job program, a small layer naming the model and version,
// an image config and a schema 2 manifest.
import { createHash, randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { JOB_SCRIPT } from "./job_script.ts";
import { makePng } from "./png.ts";
import { tarOf, type TarEntry } from "./tar.ts";

export type Blob = { digest: string; size: number; bytes: Buffer };
export type Layer = Blob & { diffId: string };
export type Image = { config: Blob; layers: Layer[]; manifest: Buffer; manifestDigest: string };

export const MANIFEST_TYPE = "application/vnd.docker.distribution.manifest.v2+json";
const CONFIG_TYPE = "application/vnd.docker.container.image.v1+json";
const LAYER_TYPE = "application/vnd.docker.image.rootfs.diff.tar.gzip";

const sha256 = (b: Buffer) => "sha256:" + createHash("sha256").update(b).digest("hex");

export function blobOf(bytes: Buffer): Blob {
  return { digest: sha256(bytes), size: bytes.length, bytes };
}

function layerOf(entries: TarEntry[], level = 6): Layer {
  const tar = tarOf(entries);
  const gz = gzipSync(tar, { level });
  return { ...blobOf(gz), diffId: sha256(tar) };
}

const TOOLS = [
  "sh",
  "echo",
  "sleep",
  "usleep",
  "cat",
  "cp",
  "mkdir",
  "printf",
  "ls",
  "test",
  "true",
  "false",
  "env",
  "head",
  "dd",
  "seq",
  "sha256sum",
];

// busybox, the job program and the result picture.
export function baseLayer(busybox = "/bin/busybox"): Layer {
  return layerOf([
    { kind: "dir", name: "bin" },
    { kind: "file", name: "bin/busybox", data: readFileSync(busybox), mode: 0o755 },
    ...TOOLS.map((t) => ({ kind: "link" as const, name: `bin/${t}`, target: "busybox" })),
    { kind: "dir", name: "tmp", mode: 0o1777 },
    { kind: "dir", name: "result" },
    { kind: "dir", name: "assets" },
    { kind: "file", name: "assets/result.png", data: makePng(96, 42) },
    { kind: "file", name: "job.sh", data: Buffer.from(JOB_SCRIPT), mode: 0o755 },
  ]);
}

// The file /model with "repo:tag", so every tag is an image of its own;
// `padMiB` adds that much incompressible data (the pull benchmark's model).
export function modelLayer(reference: string, padMiB = 0): Layer {
  const entries: TarEntry[] = [{ kind: "file", name: "model", data: Buffer.from(reference + "\n") }];
  if (padMiB > 0) entries.push({ kind: "file", name: "weights.bin", data: randomBytes(padMiB * 1024 * 1024) });
  return layerOf(entries, padMiB > 0 ? 1 : 6);
}

export function imageOf(layers: Layer[], labels: Record<string, string>): Image {
  const config = blobOf(
    Buffer.from(
      JSON.stringify({
        architecture: "amd64",
        os: "linux",
        created: "2025-12-01T00:00:00Z",
        config: { Env: ["PATH=/bin"], Cmd: ["sh", "/job.sh"], WorkingDir: "/", Labels: labels },
        rootfs: { type: "layers", diff_ids: layers.map((l) => l.diffId) },
        history: layers.map(() => ({ created: "2025-12-01T00:00:00Z", created_by: "localnet" })),
      }),
    ),
  );
  const manifest = Buffer.from(
    JSON.stringify({
      schemaVersion: 2,
      mediaType: MANIFEST_TYPE,
      config: { mediaType: CONFIG_TYPE, size: config.size, digest: config.digest },
      layers: layers.map((l) => ({ mediaType: LAYER_TYPE, size: l.size, digest: l.digest })),
    }),
  );
  return { config, layers, manifest, manifestDigest: sha256(manifest) };
}
