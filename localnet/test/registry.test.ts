import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { get } from "node:http";
import { after, before, test } from "node:test";
import { gunzipSync } from "node:zlib";
import { parseCli } from "../src/cli.ts";
import { startLocalnet, type Running } from "../src/server.ts";

let net: Running;
before(async () => {
  net = await startLocalnet(parseCli([]), {});
});
after(() => net.stop());

const registry = () => `http://${net.ctx.urls.registry}`;
const sha256 = (b: Buffer) => "sha256:" + createHash("sha256").update(b).digest("hex");
const manifestOf = async (repo: string, tag: string) => {
  const res = await fetch(`${registry()}/v2/${repo}/manifests/${tag}`, {
    headers: { Accept: "application/vnd.docker.distribution.manifest.v2+json" },
  });
  assert.equal(res.status, 200);
  return (await res.json()) as { config: { digest: string }; layers: Array<{ digest: string; size: number }> };
};
const setFault = (spec: Record<string, unknown>) =>
  fetch(`${net.ctx.urls.http}/__localnet/faults`, {
    method: "PUT",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(spec),
  });

test("every listed model that has an image is in the registry, older tags included", async () => {
  const info = (await (await fetch(`${net.ctx.urls.http}/__localnet/info`)).json()) as {
    models: Array<{ dockerName: string; pushed: boolean; olderTags: string[] }>;
  };
  for (const model of info.models.filter((m) => m.pushed)) {
    for (const reference of [model.dockerName, ...model.olderTags]) {
      const [, repo, tag] = /^[^/]+\/(.+):([^:]+)$/.exec(reference)!;
      await manifestOf(repo, tag);
    }
  }
  const older = await manifestOf("zeva/audio-clean", "2.0.0");
  const newer = await manifestOf("zeva/audio-clean", "3.0.0");
  assert.notEqual(older.config.digest, newer.config.digest);
  assert.equal(older.layers[0].digest, newer.layers[0].digest, "the busybox layer is shared");
});

test("the served manifest's config and layers match their digests and run the job program", async () => {
  const manifest = await manifestOf("zeva/text-runner", "2.1.0");
  const config = Buffer.from(
    await (await fetch(`${registry()}/v2/zeva/text-runner/blobs/${manifest.config.digest}`)).arrayBuffer(),
  );
  assert.equal(sha256(config), manifest.config.digest);
  const parsed = JSON.parse(config.toString());
  assert.deepEqual(parsed.config.Cmd, ["sh", "/job.sh"]);
  const layer = Buffer.from(
    await (await fetch(`${registry()}/v2/zeva/text-runner/blobs/${manifest.layers[0].digest}`)).arrayBuffer(),
  );
  assert.equal(sha256(layer), manifest.layers[0].digest);
  assert.equal(sha256(gunzipSync(layer)), parsed.rootfs.diff_ids[0]);
  assert.ok(gunzipSync(layer).includes(Buffer.from("output_path")));
});

test("layer faults: 404, and a connection cut halfway through the blob", async () => {
  const manifest = await manifestOf("zeva/image-studio", "1.4.0");
  const layerUrl = `${registry()}/v2/zeva/image-studio/blobs/${manifest.layers[0].digest}`;
  const configUrl = `${registry()}/v2/zeva/image-studio/blobs/${manifest.config.digest}`;

  await setFault({ target: "registry:layer", blob404: true, times: 1 });
  assert.equal((await fetch(configUrl)).status, 200, "the config is no layer");
  const missing = await fetch(layerUrl);
  assert.equal(missing.status, 404);
  assert.equal(((await missing.json()) as { errors: Array<{ code: string }> }).errors[0].code, "BLOB_UNKNOWN");

  await setFault({ target: "registry:blob", dropMidBlob: true, times: 1 });
  const received = await new Promise<{ announced: number; got: number; aborted: boolean }>((resolve) => {
    get(layerUrl, (res) => {
      let got = 0;
      let aborted = false;
      res.on("data", (c: Buffer) => (got += c.length));
      res.on("aborted", () => (aborted = true));
      res.on("error", () => (aborted = true));
      res.on("close", () => resolve({ announced: Number(res.headers["content-length"]), got, aborted }));
    });
  });
  assert.equal(received.announced, manifest.layers[0].size);
  assert.ok(received.got < received.announced);
  assert.ok(received.aborted);
  assert.equal((await fetch(layerUrl)).status, 200, "the fault applied once");
});
