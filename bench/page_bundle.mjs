// The first screen's scripts and styles: every script and style sheet that
// index.html loads or preloads, Brotli-compressed at the quality the build
// embeds them with. Usage: node bench/page_bundle.mjs <dist folder>
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const dist = process.argv[2] ?? "build/dist";
const html = readFileSync(join(dist, "index.html"), "utf8");
const files = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
let raw = 0;
let compressed = 0;
for (const file of files) {
  const body = readFileSync(join(dist, file));
  const size = brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  raw += body.length;
  compressed += size;
  console.log(`${file}\t${body.length}\t${size}`);
}
console.log(JSON.stringify({ files: files.length, raw_bytes: raw, brotli_bytes: compressed, goal_bytes: 150 * 1024 }));
