// The settings the page receives from the native half as window.config.

export interface EnvConfig {
  APP_SOCKET_URL: string;
  APP_SOCKET_USERNAME: string;
  APP_SOCKET_PASSWORD: string;
  ACCOUNT_SERVICE_NAME: string;
  ZEVA_AI_API_KEY: string;
  ENV: string;
  JOB_LOG_SOCKET_URL: string;
  JOB_LOG_SOCKET_USERNAME: string;
  JOB_LOG_SOCKET_PASSWORD: string;
  ZEVA_AI_BASE_URL: string;
  ACCOUNT_BASE_URL: string;
  WEBSITE_BUY_NODE_URL: string;
  ACCOUNT_LOGIN_BASE_URL: string;
}

// Settings of the page beyond the environment configuration, placed in the
// page by the shell before it loads.
export interface PageSettings {
  CLIENT_IDENTIFIER: string;
  // The id of the default model: the one the start-job poll serves and the
  // first-install tour installs.
  DEFAULT_MODEL_ID: string;
  // Tests only (the shell sets it only under test automation): shortened
  // periods of the job loop, "ping=200,poll=300,...".
  TEST_JOB_LOOP_PERIODS?: string;
  // Docker's documentation site, the home of the installation guides.
  DOCKER_DOCS_URL?: string;
  // The crash-report service address (empty or absent: no reports).
  REPORT_DSN?: string;
  // Google Analytics 4: the measurement id and the tag script's address
  // (either empty or absent: no analytics).
  ANALYTICS_MEASUREMENT_ID?: string;
  ANALYTICS_SCRIPT_URL?: string;
  // Present only when the client runs under test automation: a shorter
  // heartbeat period in milliseconds.
  TEST_HEARTBEAT_MS?: string;
  // How long the page may take from its first script to showing its window,
  // in milliseconds (empty or absent: the default).
  PAGE_START_DEADLINE_MS?: string;
}

declare global {
  interface Window {
    config?: EnvConfig;
    __zeva_settings?: PageSettings;
  }
}

export function envConfig(): EnvConfig {
  const config = window.config;
  if (!config) throw new Error("The configuration has not been loaded");
  return config;
}

export function pageSettings(): PageSettings {
  const settings = window.__zeva_settings;
  if (!settings) throw new Error("The page settings are not available");
  return settings;
}
