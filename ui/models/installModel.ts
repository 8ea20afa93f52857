// Installing or updating a model: the pull of its image with the previous
// version's reference, and what follows it.
import type { QueryClient } from "@tanstack/react-query";
import { create } from "zustand";

import { getErrorMessage } from "../api/errors";
import { updateDownload } from "../api/updateDownload";
import { i18n } from "../i18n/i18n";
import { nativeCommands } from "../native/commands";
import { notify } from "../state/notifications";
import { refreshListModel } from "./listModel";
import { openInstallReport, sendInstallModelEvent } from "./modelEvents";
import { useModelStore } from "./modelStore";
import { flushPullItems } from "./pullLogs";
import type { RequirementCheck } from "./requirements";

async function dockerInstalled(): Promise<boolean> {
  try {
    return await nativeCommands.docker.isInstalled();
  } catch (error) {
    console.error("Error checking docker installation", error);
    return true;
  }
}

// The models whose installation has been asked for and not yet ended: one
// pull per model, whichever control asked; their controls stay disabled
// from the click on, also before the engine's first answer. A store, so that
// the controls follow it in the same update as the pull's outcome.
export const useInstallRequests = create<{ ids: string[] }>(() => ({ ids: [] }));

// Goes on when the screen that started it is left; the catalogue of
// `queryClient` is merged again once the pull has ended.
export async function installModel(modelId: string, facts: RequirementCheck, queryClient: QueryClient): Promise<void> {
  if (useInstallRequests.getState().ids.includes(modelId)) return;
  useInstallRequests.setState((state) => ({ ids: [...state.ids, modelId] }));
  try {
    await install(modelId, facts, queryClient);
  } finally {
    useInstallRequests.setState((state) => ({ ids: state.ids.filter((id) => id !== modelId) }));
  }
}

async function install(modelId: string, facts: RequirementCheck, queryClient: QueryClient): Promise<void> {
  const model = useModelStore.getState().allModels.find((m) => m.id === modelId);
  if (!model) return;
  if (!(await dockerInstalled())) {
    notify("error", i18n.t("diagnosis.label.docker_not_installed"));
    return;
  }
  const report = openInstallReport(model, facts);
  sendInstallModelEvent(model);
  const { dockerName } = model;
  useModelStore.getState().setIsDownloading(dockerName, true);
  try {
    await nativeCommands.docker.pullImage({ image: dockerName, prevImage: model.prevDockerName });
  } catch (error) {
    // The items gathered so far come before the pull's end, never after it.
    flushPullItems();
    console.error("Error installing model", error);
    notify("error", i18n.t("model.label.model_name_installation_failed", { model_name: model.name }));
    // Nothing of the broken pull may look like an unpacking image: the card
    // offers the installation again and says why it failed.
    useModelStore.getState().setDownloadFailed(dockerName, getErrorMessage(error));
    report.failed(error);
    return;
  }
  flushPullItems();
  updateDownload(model.id).catch(() => {});
  useModelStore.getState().setIsDownloading(dockerName, false);
  refreshListModel(queryClient);
  notify("success", i18n.t("model.label.model_name_installed_successfully", { model_name: model.name }));
  report.succeeded();
}
