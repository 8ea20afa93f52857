// The items the native side hands to handleDockerPullingLogs.
import type { ImagePullProgress } from "../native/pullProgress";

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
