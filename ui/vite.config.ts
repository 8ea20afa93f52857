import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import type { GetModuleInfo } from "rollup";
import { defineConfig } from "vitest/config";

// The page's first module and the modules it imports (main.tsx).
const loadGuard = fileURLToPath(new URL("./pages/startup/loadGuard.ts", import.meta.url));

function importedFrom(root: string, getModuleInfo: GetModuleInfo): Set<string> {
  const found = new Set<string>();
  const next = [root];
  for (let id = next.pop(); id !== undefined; id = next.pop()) {
    if (found.has(id)) continue;
    found.add(id);
    next.push(...(getModuleInfo(id)?.importedIds ?? []));
  }
  return found;
}

let guardModules: Set<string> | null = null;

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2021",
    // Fonts and pictures are files of their own: the page's policy allows
    // no data: fonts and keeps the scripts small.
    assetsInlineLimit: 0,
    // The web views the client runs in preload modules themselves; the
    // bundler's stand-in for that would be the page's first script, before
    // the load guard (below).
    modulePreload: { polyfill: false },
    // Two documents: the page, and the frame the analytics tag runs in.
    rollupOptions: {
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        analytics: fileURLToPath(new URL("./reports/analytics-frame.html", import.meta.url)),
      },
      output: {
        // The load guard and its imports make a script of their own, the
        // page script's first import. Left to itself the bundler puts them
        // in the page script, whose imports (the modules it shares with the
        // analytics frame) would run before them.
        manualChunks: (id, { getModuleInfo }) => {
          guardModules ??= importedFrom(loadGuard, getModuleInfo);
          return guardModules.has(id) ? "loadGuard" : undefined;
        },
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
