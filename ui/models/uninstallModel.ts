// Removing a model's image.
import { getErrorMessage } from "../api/errors";
import { i18n } from "../i18n/i18n";
import { nativeCommands } from "../native/commands";
import { notify } from "../state/notifications";
import type { ModelRecord } from "./modelRecord";
import { splitReference } from "./reference";

// The reference to remove: the model's own when its image carries it, else
// the image's tag of the model's repository (a withdrawn model may hold
// another version), else the model's own.
export function imageToRemove(model: Pick<ModelRecord, "dockerName" | "localImage">): string {
  const dockerName = model.dockerName ?? "";
  const tags = model.localImage?.RepoTags ?? [];
  if (!dockerName || tags.includes(dockerName)) return dockerName;
  const name = splitReference(dockerName).name;
  return tags.find((tag) => splitReference(tag).name === name) ?? dockerName;
}

// Answers whether the image is gone. A failure is told to the user with the
// engine's own text; the record stays as it is.
export async function uninstallModel(model: ModelRecord): Promise<boolean> {
  try {
    await nativeCommands.docker.removeImage({ image: imageToRemove(model) });
  } catch (error) {
    console.error("Error uninstalling model", error);
    notify("error", getErrorMessage(error));
    return false;
  }
  notify("success", i18n.t("model.label.model_name_uninstalled_successfully", { model_name: model.name }));
  return true;
}
