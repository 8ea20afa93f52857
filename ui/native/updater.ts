// The shell's updater plug-in: check, download with progress, install.
import { invoke, listen } from "./invoke";

// A newer version the updater found; `rid` is the native handle through
// which it is downloaded and installed.
export interface Update {
  rid: number;
  version: string;
  currentVersion: string;
  body?: string | null;
  date?: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

let nextChannel = 1;

export const updater = {
  check: () => invoke<Update | null>("plugin:updater|check"),
  // Progress messages travel apart from the answer: the download ends once
  // both the answer and the Finished message have arrived.
  download: async (update: Update, onEvent: (event: DownloadEvent) => void): Promise<void> => {
    const channel = `updater-download-${nextChannel++}`;
    let finished!: () => void;
    const done = new Promise<void>((resolve) => (finished = resolve));
    const unlisten = await listen<DownloadEvent>(channel, (event) => {
      onEvent(event);
      if (event.event === "Finished") finished();
    });
    try {
      await invoke<null>("plugin:updater|download", { rid: update.rid, onEvent: channel });
      // Bounded: a missing Finished message must not hold the install.
      await Promise.race([done, new Promise((resolve) => setTimeout(resolve, 2000))]);
    } finally {
      await unlisten();
    }
  },
  install: (update: Update) => invoke<null>("plugin:updater|install", { rid: update.rid }),
};
