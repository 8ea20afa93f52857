// The page built as the client embeds it, with a fault in every module but
// the load guard and what it imports. Opened with "?fail=first", the first
// of those modules to run throws; with "?fail=<file under ui/>", that file's
// module throws; without, none does. Each names itself in its error. Built
// by the end-to-end test of the load guard (tests/e2e/test_page_load.py):
//   npx vite build --config test/vite.loadFailure.config.ts --outDir <dir>
import { relative } from "node:path";
import { fileURLToPath } from "node:url";
import { mergeConfig, type Plugin } from "vite";

import page from "../vite.config";

const ui = fileURLToPath(new URL("..", import.meta.url));
const loadGuard = fileURLToPath(new URL("../pages/startup/loadGuard.ts", import.meta.url));

function faultOnLoad(): Plugin {
  // Filled at the build's start, when the guard and its imports are loaded
  // (and so transformed) first, without a fault.
  let guardLoaded = false;
  return {
    name: "fault-on-load",
    enforce: "post",
    async buildStart() {
      const next = [loadGuard];
      const seen = new Set<string>();
      for (let id = next.pop(); id !== undefined; id = next.pop()) {
        if (seen.has(id)) continue;
        seen.add(id);
        const info = await this.load({ id, resolveDependencies: true });
        next.push(...info.importedIds);
      }
      guardLoaded = true;
    },
    transform(code, id) {
      if (!guardLoaded || id.startsWith("\0") || !/\.[cm]?[jt]sx?$/.test(id)) return null;
      const name = JSON.stringify(relative(ui, id.split("?")[0]));
      const fault = `{
  const fail = new URLSearchParams(location.search).get("fail");
  if ((fail === "first" && !globalThis.__pageFaultThrown) || fail === ${name}) {
    globalThis.__pageFaultThrown = true;
    throw new Error("Failed while loading " + ${name});
  }
}
`;
      return { code: fault + code, map: null };
    },
  };
}

export default mergeConfig(page, { plugins: [faultOnLoad()] });
