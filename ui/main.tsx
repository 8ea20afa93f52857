import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { invoke } from "./native/invoke";
import { Layout } from "./pages/Layout";

async function main() {
  // window.config must exist before anything of the page runs.
  await invoke<null>("load_env_config");
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <Layout />
    </StrictMode>,
  );
}

main().catch((e) => console.error("error", e));
