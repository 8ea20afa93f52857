// Tests of the page's modules against a running localnet (real sockets and
// HTTP): npx vitest run --config vitest.integration.config.ts
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "jsdom",
    // The page's origin in the development server, which localnet's CORS
    // rules accept as they accept the shell's own.
    environmentOptions: { jsdom: { url: "http://localhost:1420/" } },
    include: ["**/*.integration.test.ts"],
    exclude: ["node_modules/**"],
    testTimeout: 60_000,
    hookTimeout: 90_000,
    fileParallelism: false,
  },
});
