import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { build } from "esbuild";
import { createHash } from "node:crypto";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// The page's start watch (pages/startup/startWatch.ts) must run before the
// page's modules are fetched: a failure to fetch, parse or link one stops
// them all. The build makes it a classic script of its own, in syntax older
// engines parse too, and places it first in the page's document; served from
// the page's origin, the page's policy allows it. The development server
// serves it as the document's first module.
const startWatch = "pages/startup/startWatchScript.ts";

function startWatchScript(): Plugin {
  let building = false;
  let fileName: string | null = null;
  return {
    name: "start-watch-script",
    configResolved(config) {
      building = config.command === "build";
    },
    async buildStart() {
      if (!building) return;
      const built = await build({
        entryPoints: [fileURLToPath(new URL(startWatch, import.meta.url))],
        bundle: true,
        format: "iife",
        target: "es2017",
        minify: true,
        write: false,
      });
      const code = built.outputFiles[0].text;
      fileName = `assets/startWatch-${createHash("sha256").update(code).digest("hex").slice(0, 8)}.js`;
      this.emitFile({ type: "asset", fileName, source: code });
    },
    transformIndexHtml: {
      order: "post",
      handler(_html, { path, server }) {
        if (path !== "/index.html") return [];
        const src = server ? `/${startWatch}` : `/${fileName}`;
        const attrs = server ? { type: "module", src } : { src };
        return [{ tag: "script", attrs, injectTo: "head-prepend" }];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), startWatchScript()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2021",
    // Fonts and pictures are files of their own: the page's policy allows
    // no data: fonts and keeps the scripts small.
    assetsInlineLimit: 0,
    // The web views the client runs in preload modules themselves; the
    // bundler's stand-in for that would be a script of its own.
    modulePreload: { polyfill: false },
    // Two documents: the page, and the frame the analytics tag runs in.
    rollupOptions: {
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        analytics: fileURLToPath(new URL("./reports/analytics-frame.html", import.meta.url)),
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./test/setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "**/*.integration.test.ts"],
    // Worker threads start and hand over files faster than child processes
    // (about a sixth of the run on two cores); each file still gets a fresh
    // module graph and document.
    pool: "threads",
    // Room for the waits of test/setup.ts on two loaded cores.
    testTimeout: 30_000,
  },
  server: { port: 1420, strictPort: true },
});
