// The page's lint rules. `npm run lint` runs them over every TypeScript file
// of the page, its tests and its build configuration.
import js from "@eslint/js";
import pluginQuery from "@tanstack/eslint-plugin-query";
import importPlugin from "eslint-plugin-import";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The page's layers: shared code, then the areas, then the pages. A layer
// imports only from the layers before it (and itself), never from a later one.
const shared = ["./state", "./native", "./api", "./components", "./i18n"];
const areas = ["./jobs", "./models", "./reports"];
const pages = ["./pages"];
const layerZones = [
  ...shared.map((target) => ({
    target,
    from: [...areas, ...pages],
    message: "Shared code (state, native, api, components, i18n) imports no area and no page.",
  })),
  ...areas.map((target) => ({
    target,
    from: pages,
    message: "An area (jobs, models, reports) imports no page.",
  })),
];

export default tseslint.config(
  { ignores: ["node_modules/**", "dist/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  reactHooks.configs.flat.recommended,
  ...pluginQuery.configs["flat/recommended"],
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: {
      ecmaVersion: 2022,
      globals: { ...globals.browser },
      parserOptions: {
        project: ["./tsconfig.json", "./tsconfig.node.json"],
        tsconfigRootDir: import.meta.dirname,
      },
    },
    plugins: { import: importPlugin },
    settings: {
      "import/resolver": {
        typescript: { project: ["./tsconfig.json", "./tsconfig.node.json"], noWarnOnMultipleProjects: true },
        node: true,
      },
      "import/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
    },
    rules: {
      "import/no-cycle": "error",
      "import/no-restricted-paths": ["error", { zones: layerZones }],
      // Unused names are the compiler's finding (noUnusedLocals, noUnusedParameters).
      "@typescript-eslint/no-unused-vars": "off",
      // The page's failures are text values: they are thrown and rejected as
      // strings, shown as they are and compared as text, and the native bridge
      // rejects with its own plain values. Wrapping them in Error objects would
      // change what every caller receives.
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      // Hooks set state in effects when something outside React changed (a
      // window event, a socket, a stored value, a measured layout); the state
      // follows that change after the render that saw it.
      "react-hooks/set-state-in-effect": "off",
      // Hooks keep the latest callback or value in a ref during render, so that
      // long-lived listeners and timers call the current one without being
      // registered again.
      "react-hooks/refs": "off",
    },
  },
  {
    // Test doubles stand in for asynchronous interfaces: their methods are
    // async because the code under test awaits them, even when they have
    // nothing to await themselves.
    files: ["test/**", "**/*.test.{ts,tsx}"],
    rules: { "@typescript-eslint/require-await": "off" },
  },
  {
    // The tag script reads the pushed arguments objects themselves, so the
    // queue function must push `arguments`, not an array of them.
    files: ["reports/analyticsTag.ts"],
    rules: { "prefer-rest-params": "off" },
  },
  {
    // The rows' offset is measured again after every render, as anything
    // above them may have moved, so that layout effect has no dependency
    // list; and the windowed rows come from the virtualizer, whose functions
    // React cannot memoize.
    files: ["pages/train/history/HistoryTable.tsx"],
    rules: { "react-hooks/exhaustive-deps": "off", "react-hooks/incompatible-library": "off" },
  },
  {
    // The placeholder rows get random keys once per count of pending jobs,
    // held by useMemo, so a new count mounts fresh placeholders.
    files: ["pages/train/jobs/ListPendingJobs.tsx"],
    rules: { "react-hooks/purity": "off" },
  },
  {
    // Tests and the build configuration run in Node as well as in jsdom.
    files: ["test/**", "**/*.test.{ts,tsx}", "*.config.ts"],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    files: ["**/*.js"],
    ...tseslint.configs.disableTypeChecked,
    languageOptions: { globals: { ...globals.node } },
  },
);
