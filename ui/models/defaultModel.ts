// The default model: a setting of the page (DEFAULT_MODEL_ID), the id of
// one model of the network's list. Empty when the build names none, so no
// record is the default model.
import { pageSettings } from "../api/config";

export function defaultModelId(): string {
  try {
    return pageSettings().DEFAULT_MODEL_ID ?? "";
  } catch {
    return "";
  }
}
