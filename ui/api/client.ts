// The one HTTP client of the network's API: every request is a signed POST
// with the request envelope, and a 401 signs the member out of the page.
import axios, { AxiosError, type AxiosResponse, type InternalAxiosRequestConfig } from "axios";

import { currentLanguage } from "../i18n/i18n";
import { nativeCommands } from "../native/commands";
import { useAppStore } from "../state/appStore";
import { secureStore } from "../state/secureStore";
import { envConfig, pageSettings } from "./config";
import { appendEnvelope, getLanguage, requestEnvelope, withEnvelope } from "./envelope";
import { getErrorMessage } from "./errors";
import { stallGuardedAdapter } from "./stallGuard";
import { checkTransport } from "./transport";

// How long a request may go without a byte sent or received (ms), however
// long it moves: a hung server must never hold the job loop for ever, and a
// result on a slow uplink must still reach the network. A JSON request waits
// that long for the server's first byte. The upload's limit is longer: once
// the last byte has left the page, the link still carries what the system
// holds in its buffers, and the server stores the whole file, before the
// reply's first byte comes.
export const stallLimits = { request: 30_000, upload: 120_000 };

export interface ApiReply<T = unknown> {
  data: T;
  detail?: string;
  message?: string;
  [key: string]: unknown;
}

export const apiClient = axios.create({ adapter: stallGuardedAdapter });

declare module "axios" {
  interface AxiosRequestConfig {
    // Send only while this member's token is the signed-in one.
    memberToken?: string | null;
    // Sent with this token instead of the page's, and a 401 then concerns
    // that token only.
    bearerToken?: string;
    // The page's token the request was sent under (null: none).
    sentToken?: string | null;
  }
}

// Why a request made for one member was not sent under another's token.
export const memberChangedText = "The member signed out or changed before the request was sent";

async function prepare(config: InternalAxiosRequestConfig): Promise<InternalAxiosRequestConfig> {
  const app = useAppStore.getState();
  const env = envConfig();
  if (config.memberToken !== undefined && config.memberToken !== app.accessToken) throw memberChangedText;
  const token = config.bearerToken ?? app.accessToken;
  if (token) config.headers.set("Authorization", `Bearer ${token}`);
  config.sentToken = app.accessToken;
  config.baseURL = env.ZEVA_AI_BASE_URL;
  checkTransport(`${env.ZEVA_AI_BASE_URL}${config.url ?? ""}`);
  const body: unknown = config.data ?? {};
  config.stallLimitMs = body instanceof FormData ? stallLimits.upload : stallLimits.request;
  const envelope = requestEnvelope({
    requestId: crypto.randomUUID(),
    now: new Date(),
    language: getLanguage(currentLanguage()),
    deviceInfo: app.deviceInfo,
    timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    device: app.device,
  });
  if (body instanceof FormData) {
    appendEnvelope(body, envelope, currentLanguage());
    config.data = body;
    config.headers.set("Signal", await nativeCommands.generateSignature({ serviceType: "ZEVA_AI", data: "{}" }));
  } else {
    const text = JSON.stringify(withEnvelope(body as Record<string, unknown>, envelope));
    // The body sent is exactly the signed text.
    config.data = text;
    config.transformRequest = [(data: unknown) => data];
    config.headers.set("Content-Type", "application/json");
    config.headers.set("Signal", await nativeCommands.generateSignature({ serviceType: "ZEVA_AI", data: text }));
  }
  config.headers.set("Apikey", env.ZEVA_AI_API_KEY);
  config.headers.set("Account-Service-Name", env.ACCOUNT_SERVICE_NAME);
  config.headers.set("appPlatform", "windows");
  config.headers.set("appVersionNumber", "1");
  config.headers.set("zeva-ai-network", pageSettings().CLIENT_IDENTIFIER);
  config.headers.set("appVersion", app.appVersion ?? "0.0.0");
  return config;
}

async function failed(error: unknown): Promise<never> {
  console.error("Error", getErrorMessage(error));
  // A 401 to a request sent under an earlier token says nothing of the
  // member who signed in since.
  if (
    error instanceof AxiosError &&
    error.response?.status === 401 &&
    error.config?.bearerToken === undefined &&
    error.config?.sentToken === useAppStore.getState().accessToken
  ) {
    useAppStore.getState().clearStore();
    await secureStore.deleteRecord("accessToken").catch((e) => console.error("error", e));
  }
  throw error;
}

apiClient.interceptors.request.use(prepare);
apiClient.interceptors.response.use((reply: AxiosResponse) => reply, failed);

// A POST of the network's API; the body defaults to {}. Answers the parsed
// reply. With `memberToken` the request is refused (with memberChangedText)
// unless that token is still the signed-in member's; with `bearerToken` it
// carries that token instead of the page's.
export async function post<T>(
  path: string,
  body?: Record<string, unknown> | FormData,
  options: { memberToken?: string | null; bearerToken?: string } = {},
): Promise<ApiReply<T>> {
  const reply = await apiClient.post<ApiReply<T>>(path, body ?? {}, options);
  return reply.data;
}
