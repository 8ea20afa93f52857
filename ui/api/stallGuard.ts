// A request is given up when it stalls, never for how long it moves: it is
// aborted once no byte has been sent or received for its stall limit. The
// bytes a slow link takes minutes to carry arrive as a steady run of
// progress events, each of which starts the limit again.
import axios, { type AxiosAdapter, AxiosError, type AxiosProgressEvent, type InternalAxiosRequestConfig } from "axios";

declare module "axios" {
  interface AxiosRequestConfig {
    // How long the request may go without a byte sent or received (ms).
    stallLimitMs?: number;
  }
}

// The failure of a stalled request: a time-out, as the page words it.
export function stalledText(limitMs: number): string {
  return `No byte sent or received for ${limitMs} ms`;
}

type ProgressListener = ((event: AxiosProgressEvent) => void) | undefined;

function alsoOnProgress(listener: ProgressListener, moved: () => void) {
  return (event: AxiosProgressEvent) => {
    moved();
    listener?.(event);
  };
}

// Runs each request through the transport the page has by default (the web
// view's XMLHttpRequest; node's http under tests) with its stall limit.
export const stallGuardedAdapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
  const transport = axios.getAdapter(axios.defaults.adapter, config);
  const limit = config.stallLimitMs;
  if (limit === undefined) return transport(config);
  const abort = new AbortController();
  let stalled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const moved = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      stalled = true;
      abort.abort();
    }, limit);
  };
  moved();
  try {
    return await transport({
      ...config,
      signal: abort.signal,
      onUploadProgress: alsoOnProgress(config.onUploadProgress, moved),
      onDownloadProgress: alsoOnProgress(config.onDownloadProgress, moved),
    });
  } catch (error) {
    if (!stalled) throw error;
    throw new AxiosError(stalledText(limit), AxiosError.ETIMEDOUT, config, (error as AxiosError).request);
  } finally {
    clearTimeout(timer);
  }
};
