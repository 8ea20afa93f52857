// The job images on a real engine: a private dockerd in a temporary folder
// (skipped where none can be started), pulling from localnet's registry.
import assert from "node:assert/strict";
import { execFile, execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { parseCli } from "../src/cli.ts";
import { startLocalnet, type Running } from "../src/server.ts";

const FIXTURE = resolve(import.meta.dirname, "..", "..", "tests", "docker", "dockerd_fixture.sh");
const canRun = process.getuid?.() === 0 && spawnSync("sh", ["-c", "command -v dockerd && command -v docker"]).status === 0;

let net: Running;
let engineDir = "";
// Asynchronous: the registry answers from this very process.
const docker = (...args: string[]) =>
  new Promise<{ status: number; stdout: string; stderr: string }>((done) => {
    execFile(
      "docker",
      args,
      { env: { ...process.env, DOCKER_HOST: `unix://${engineDir}/docker.sock` }, timeout: 120000, encoding: "latin1" },
      (error, stdout, stderr) => done({ status: error ? Number((error as { code?: number }).code ?? 1) : 0, stdout, stderr }),
    );
  });

before(async () => {
  if (!canRun) return;
  engineDir = join(mkdtempSync(join(tmpdir(), "localnet-engine-")), "engine");
  execFileSync("sh", [FIXTURE, "start", engineDir], { stdio: "inherit", timeout: 90000 });
  net = await startLocalnet(parseCli([]), {});
});
after(async () => {
  if (!canRun) return;
  await net?.stop();
  if (existsSync(engineDir)) execFileSync("sh", [FIXTURE, "stop", engineDir], { stdio: "inherit", timeout: 90000 });
  rmSync(resolve(engineDir, ".."), { recursive: true, force: true });
});

test(
  "orders run on the engine: progress lines, then a file, an inline text or an error",
  { skip: !canRun && "needs root and dockerd" },
  async () => {
    const order = (kind: string) =>
      net.sockets.sendOrder({ kind: kind as "inline", model: "mdl-image-studio", stepMs: 20, steps: 4 });
    const image = `${net.ctx.urls.registry}/zeva/image-studio:1.4.0`;
    const pulled = await docker("pull", image);
    assert.equal(pulled.status, 0, pulled.stderr);

    const expectations: Array<[string, RegExp, number]> = [
      ["file", /^\{"status":"success","output_path":"\/result\/out\.png"\}$/, 0],
      ["inline", /^\{"status":"success","output":"Generated text for job-[0-9a-f]+"\}$/, 0],
      ["fail", /^\{"status":"error","message":"The model ran out of memory","error":"OUT_OF_MEMORY"\}$/, 3],
      // The standard error line goes apart; standard output holds the whole result.
      ["interleaved", /^\{"status":"success","output":"Generated text for job-[0-9a-f]+"\}$/, 0],
    ];
    for (const [kind, last, code] of expectations) {
      const sent = order(kind);
      assert.ok(typeof sent !== "string" && sent.order);
      const name = `mervane-${sent.order.id}`;
      const env = (sent.order.dockerConfig.env ?? []).flatMap((e) => ["-e", e]);
      const run = await docker("run", "--name", name, ...env, sent.order.dockerConfig.image);
      assert.equal(run.status, code, run.stderr);
      const lines = run.stdout.trim().split("\n");
      assert.deepEqual(
        lines.slice(1, -1).map((l) => JSON.parse(l).progress),
        [25, 50, 75, 100],
      );
      assert.match(lines.at(-1)!, last);
      if (kind === "interleaved") assert.equal(run.stderr, "warning: the disk is slow\n");
      if (kind === "file") {
        const copied = await docker("cp", `${name}:/result/out.png`, "-");
        assert.equal(copied.status, 0, copied.stderr);
        assert.ok(copied.stdout.includes("PNG"));
      }
      await docker("rm", "-f", name);
    }
  },
);
