// The catalogue merge of the page: 500 network records with 200 local
// images and 500 records already in the store (a quarter installed, some of
// them out of date, 20 withdrawn), timed over many runs. Goal: <= 5 ms.
// Usage: node bench/models_merge.mjs
import { build } from "../ui/node_modules/esbuild/lib/main.js";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";

const here = dirname(fileURLToPath(import.meta.url));
const bundled = await build({
  entryPoints: [join(here, "../ui/models/catalogueMerge.ts")],
  bundle: true,
  format: "esm",
  platform: "node",
  write: false,
});
const { mergeCatalogue } = await import(`data:text/javascript;base64,${Buffer.from(bundled.outputFiles[0].text).toString("base64")}`);

const registry = "127.0.0.1:5000/zeva";
const network = Array.from({ length: 500 }, (_, i) => ({
  id: `model-${i}`,
  name: `Model ${i}`,
  dockerName: `${registry}/model-${i}:2.${i % 7}.0`,
  type: `TYPE_${i % 12}`,
  description: `Model number ${i}, a description of ordinary length for a catalogue entry.`,
  icon: `http://127.0.0.1/assets/model-${i}.png`,
  topics: i % 5 === 0 ? "new" : "popular",
  updatedAt: "2026-12-01T09:00:00.000Z",
  totalDownload: i * 17,
  estimate: { secondPerJob: { from: 10, to: 30 }, zevaPerJob: { from: 0.5, to: 1.5 } },
  config: { gpu: { vram: { total: 4096 } }, ram: { total: 8192 }, disk: { total: 2048 }, cpu: { model: "any" } },
}));
// 200 images: 125 models (the current tag for 100, an older one for 25), 20
// withdrawn models, 55 unrelated images with two tags each.
const images = [];
for (let i = 0; i < 125; i++) {
  const tag = i < 100 ? `2.${i % 7}.0` : "1.0.0";
  images.push({ Id: `sha256:m${i}`, RepoTags: [`${registry}/model-${i}:${tag}`], Size: 1e9 });
}
for (let i = 0; i < 20; i++) images.push({ Id: `sha256:w${i}`, RepoTags: [`${registry}/gone-${i}:1.0.0`], Size: 1e9 });
for (let i = 0; i < 55; i++) images.push({ Id: `sha256:o${i}`, RepoTags: [`library/other-${i}:latest`, `library/other-${i}:1`], Size: 1e8 });
const current = [
  ...Array.from({ length: 20 }, (_, i) => ({
    ...network[0],
    id: `gone-${i}`,
    dockerName: `${registry}/gone-${i}:1.0.0`,
    prevDockerName: null,
    isDownloading: false,
    downloadInfo: [],
    isEnabled: true,
    isOutOfDate: false,
    isDiscontinued: false,
  })),
  ...network.map((m, i) => ({
    ...m,
    dockerName: i >= 100 && i < 125 ? `${registry}/model-${i}:1.0.0` : m.dockerName,
    prevDockerName: null,
    isDownloading: i % 50 === 0,
    downloadInfo: [],
    isEnabled: i % 3 !== 0,
    isOutOfDate: false,
    isDiscontinued: false,
  })),
];

const check = mergeCatalogue(network, images, current);
const counts = {
  records: check.length,
  installed: check.filter((m) => m.localImage && !m.isOutOfDate && !m.isDiscontinued).length,
  outOfDate: check.filter((m) => m.isOutOfDate).length,
  discontinued: check.filter((m) => m.isDiscontinued).length,
};

for (let i = 0; i < 200; i++) mergeCatalogue(network, images, current);
const runs = 1000;
const times = [];
const cpu = process.cpuUsage();
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  mergeCatalogue(network, images, current);
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
const used = process.cpuUsage(cpu);
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
console.log(JSON.stringify({
  benchmark: "catalogue merge, 500 records, 200 images",
  ...counts,
  runs,
  median_ms: +at(0.5).toFixed(3),
  p95_ms: +at(0.95).toFixed(3),
  max_ms: +times.at(-1).toFixed(3),
  // CPU time of this process per merge: less swayed by a busy machine.
  cpu_ms_per_merge: +((used.user + used.system) / 1000 / runs).toFixed(3),
  goal_ms: 5,
}));
