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
    },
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
