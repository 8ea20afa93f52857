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
  // Docker's documentation site, the home of the installation guides.
  DOCKER_DOCS_URL: string;
  // The id of the default model: the one the start-job poll serves and the
  // first-install tour installs.
  DEFAULT_MODEL_ID: string;
  // Tests only (the shell sets it only under test automation): shortened
  // periods of the job loop, "ping=200,poll=300,...".
  TEST_JOB_LOOP_PERIODS?: string;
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
