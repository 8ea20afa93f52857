import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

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
