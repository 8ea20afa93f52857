// The page built as the client embeds it, with a fault in every module.
// Opened with "?fail=first", the first module to run throws; with
// "?fail=<file under ui/>", that file's module throws; without, none does.
// Each names itself in its error. The start watch, a script of its own, is
// built apart and has none. Built by the end-to-end test of the start watch
// (tests/e2e/test_page_load.py):
//   npx vite build --config test/vite.loadFailure.config.ts --outDir <dir>
import { relative } from "node:path";
import { fileURLToPath } from "node:url";
import { mergeConfig, type Plugin } from "vite";

import page from "../vite.config";

const ui = fileURLToPath(new URL("..", import.meta.url));

function faultOnLoad(): Plugin {
  return {
    name: "fault-on-load",
    enforce: "post",
    transform(code, id) {
      if (id.startsWith("\0") || !/\.[cm]?[jt]sx?$/.test(id)) return null;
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
