// The items the native side hands to handleDockerPullingLogs.
import type { ImagePullProgress } from "../native/pullProgress";
import { useModelStore } from "./modelStore";

// An item object, or its JSON text; anything else (the plain error text of
// a failed pull, an item without id) gives null.
export function readPullItem(value: unknown): ImagePullProgress | null {
  let item = value;
  if (typeof value === "string") {
    try {
      item = JSON.parse(value);
    } catch {
      return null;
    }
  }
  if (typeof item !== "object" || item === null) return null;
  const { id, imageName } = item as { id?: unknown; imageName?: unknown };
  if (id === undefined || id === null || id === "" || typeof imageName !== "string") return null;
  return item as ImagePullProgress;
}

// Pull items arrive one script call each, hundreds a second; they are
// recorded together once per frame (or after at most `pullFlushMs` while
// the page draws no frames, hidden to the tray).
export const pullFlushMs = 250;
let gathered: ImagePullProgress[] = [];
let frame: number | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;

export function flushPullItems(): void {
  if (frame !== null) cancelAnimationFrame(frame);
  if (timer !== null) clearTimeout(timer);
  frame = null;
  timer = null;
  const items = gathered;
  gathered = [];
  if (items.length > 0) useModelStore.getState().updateDownloadInfoItems(items);
}

export function handleDockerPullingLogs(value: unknown): void {
  const item = readPullItem(value);
  if (!item) return;
  gathered.push(item);
  if (frame === null) frame = requestAnimationFrame(flushPullItems);
  if (timer === null) timer = setTimeout(flushPullItems, pullFlushMs);
}
