// What every part of localnet shares.
import type { Faults } from "./faults.ts";
import type { Settings } from "./settings.ts";
import type { Seed, State } from "./state.ts";

export type Urls = {
  // http://127.0.0.1:PORT: network API, control API, collectors, web pages.
  http: string;
  // https://127.0.0.1:PORT: account API and update service.
  https: string;
  jobSocket: string;
  loginSocket: string;
  // host:port of the registry as clients pull from it (the fault proxy).
  registry: string;
};

export type Options = {
  tokenTtlMs: number;
  autoJobs: boolean;
  benchModel: boolean;
};

export type Context = {
  settings: Settings;
  state: State;
  faults: Faults;
  urls: Urls;
  options: Options;
  seed: Seed;
};
