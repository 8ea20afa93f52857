// What the crash-report client would record before it starts is recorded
// from here on.
import "./reports/earlyBreadcrumbs";
import "./styles.css";

import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { BrowserRouter } from "react-router";
import { config as zodConfig } from "zod/v4/core";

import { i18n, i18nReady } from "./i18n/i18n";
import { invoke } from "./native/invoke";
import { AppRoutes } from "./pages/frame/AppRoutes";
import { pageStart } from "./pages/startup/pageStart";
import { RootErrorBoundary } from "./pages/startup/RootErrorBoundary";
import { queryClient } from "./state/queryClient";

// Every module of the page has run. The crash-report client starts after the
// first paint; what fails before is kept for it by the start watch, which
// also shows the window with the error screen when the page cannot start.
pageStart.modulesLoaded();

// The page's policy refuses code made from text; the schema library is told
// not to try it, as even a refused try is reported as a violation.
zodConfig({ jitless: true });

async function main() {
  // window.config must exist before anything else of the page runs; the
  // texts of the start language load meanwhile.
  await Promise.all([invoke<null>("load_env_config"), i18nReady]);
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <RootErrorBoundary>
        <I18nextProvider i18n={i18n} defaultNS="translation">
          <QueryClientProvider client={queryClient}>
            <BrowserRouter>
              <AppRoutes />
            </BrowserRouter>
          </QueryClientProvider>
        </I18nextProvider>
      </RootErrorBoundary>
    </StrictMode>,
  );
}

main().catch((e) => pageStart.failed(e));
