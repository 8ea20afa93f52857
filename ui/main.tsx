import "./styles.css";

import { ErrorBoundary } from "@sentry/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { BrowserRouter } from "react-router";

import { i18n } from "./i18n/i18n";
import { invoke } from "./native/invoke";
import { processControl } from "./native/shell";
import { AppRoutes } from "./pages/frame/AppRoutes";
import { ErrorFallback } from "./pages/startup/ErrorFallback";
import { prepareRenderFailure } from "./reports/renderFailureReport";
import { startReports } from "./reports/reportClient";
import { queryClient } from "./state/queryClient";

async function main() {
  // window.config must exist before anything else of the page runs.
  await invoke<null>("load_env_config");
  startReports();
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <ErrorBoundary
        fallback={({ error, resetError }) => <ErrorFallback error={error} resetErrorBoundary={resetError} />}
        beforeCapture={(scope, _error, componentStack) => prepareRenderFailure(scope, componentStack)}
        onReset={() => void processControl.restart()}
      >
        <I18nextProvider i18n={i18n} defaultNS="translation">
          <QueryClientProvider client={queryClient}>
            <BrowserRouter>
              <AppRoutes />
            </BrowserRouter>
          </QueryClientProvider>
        </I18nextProvider>
      </ErrorBoundary>
    </StrictMode>,
  );
}

main().catch((e) => console.error("error", e));
