// The shared secrets and names that the client and localnet must agree on.
// Never real credentials: they come from a test env file or the environment,
// and whatever is missing is made up at random at start.
import { randomBytes, randomInt } from "node:crypto";
import { readFileSync } from "node:fs";

export const SETTING_NAMES = [
  "APP_SOCKET_USERNAME",
  "APP_SOCKET_PASSWORD",
  "ACCOUNT_SERVICE_NAME",
  "ZEVA_AI_API_KEY",
  "JOB_LOG_SOCKET_USERNAME",
  "JOB_LOG_SOCKET_PASSWORD",
  "SIGNING_KEY_ZEVA_AI_PRODUCTION",
  "SIGNING_KEY_ZEVA_AI_DEVELOPMENT",
  "SIGNING_KEY_ACCOUNT_PRODUCTION",
  "SIGNING_KEY_ACCOUNT_DEVELOPMENT",
  "CLIENT_IDENTIFIER",
  "DEFAULT_MODEL_ID",
] as const;

export type SettingName = (typeof SETTING_NAMES)[number];
export type Settings = Record<SettingName, string>;

const ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const UPPER_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const DIGITS = "0123456789";
const LOWER = "abcdefghijklmnopqrstuvwxyz";

function pick(alphabet: string, length: number): string {
  let out = "";
  for (let i = 0; i < length; i++) out += alphabet[randomInt(alphabet.length)];
  return out;
}

// Random values in the forms the real settings have.
export function generatedSetting(name: SettingName): string {
  switch (name) {
    case "APP_SOCKET_USERNAME":
    case "JOB_LOG_SOCKET_USERNAME":
      return "ln-" + pick(LOWER, 10);
    case "APP_SOCKET_PASSWORD":
    case "JOB_LOG_SOCKET_PASSWORD":
      return pick(ALNUM, 20);
    case "ACCOUNT_SERVICE_NAME":
      return "LOCALNET-" + pick(UPPER, 8);
    case "ZEVA_AI_API_KEY":
      return randomBytes(16).toString("hex");
    case "SIGNING_KEY_ZEVA_AI_PRODUCTION":
      return pick(ALNUM, 50);
    case "SIGNING_KEY_ZEVA_AI_DEVELOPMENT":
      return pick(ALNUM, 40);
    case "SIGNING_KEY_ACCOUNT_PRODUCTION":
      // 53 characters: eight groups of upper-case letters and digits.
      return [6, 6, 6, 6, 6, 6, 6, 4].map((n) => pick(UPPER_DIGITS, n)).join("-");
    case "SIGNING_KEY_ACCOUNT_DEVELOPMENT":
      // 37 characters: two groups of ten digits and three upper-case words.
      return [pick(DIGITS, 10), pick(DIGITS, 10), pick(UPPER, 4), pick(UPPER, 4), pick(UPPER, 5)].join("@");
    case "CLIENT_IDENTIFIER":
      return randomBytes(9).toString("hex");
    case "DEFAULT_MODEL_ID":
      return "mdl-text-runner";
  }
}

// NAME=value lines; blank lines and # comments are skipped, one pair of
// surrounding quotes is taken off.
export function parseEnvFile(text: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (!line || line.startsWith("#")) continue;
    const eq = line.indexOf("=");
    if (eq <= 0) continue;
    let value = line.slice(eq + 1).trim();
    if (value.length >= 2 && (value[0] === '"' || value[0] === "'") && value.endsWith(value[0])) {
      value = value.slice(1, -1);
    }
    out[line.slice(0, eq).trim()] = value;
  }
  return out;
}

// The file's values win over the environment's (an empty value counts as
// not given); the rest are generated.
export function loadSettings(file: string | undefined, env: NodeJS.ProcessEnv): Settings {
  const fromFile = file ? parseEnvFile(readFileSync(file, "utf8")) : {};
  const out = {} as Settings;
  for (const name of SETTING_NAMES) {
    const given = [fromFile[name], env[name]].find((v) => v !== undefined && v !== "");
    out[name] = given ?? generatedSetting(name);
  }
  return out;
}
