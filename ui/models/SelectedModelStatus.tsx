import { useState } from "react";
import { useTranslation } from "react-i18next";

import { BinIcon } from "../components/icons";
import { LoadingSvg } from "../components/LoadingSvg";
import { appPopups } from "../components/appPopups";
import { useModelStore } from "./modelStore";
import { InstallButton } from "./InstallButton";
import { sendUninstallModelEvent } from "./modelEvents";
import { uninstallModel } from "./uninstallModel";
import { uninstallModelQuestion } from "./modelQuestions";
import { ToggleEnableModel } from "./ToggleEnableModel";

// The status box of a model's details: its switch and removal once
// installed, else the install control.
export function SelectedModelStatus({ modelId, onUninstalled }: { modelId: string; onUninstalled: () => void }) {
  const { t } = useTranslation();
  const model = useModelStore((state) => state.allModels.find((m) => m.id === modelId));
  const [removing, setRemoving] = useState(false);
  if (!model) return null;
  if (!model.localImage || model.isOutOfDate) return <InstallButton modelId={modelId} size="large" />;

  const uninstall = async () => {
    sendUninstallModelEvent(model);
    if ((await appPopups.openAskPopup(uninstallModelQuestion(t, model))) !== "confirm") return;
    setRemoving(true);
    const removed = await uninstallModel(model);
    setRemoving(false);
    if (removed) onUninstalled();
  };

  return (
    <div className="rounded-xl border border-black/5 bg-white p-3">
      <div className="flex items-center justify-between gap-3">
        <ToggleEnableModel modelId={modelId} />
        <button
          type="button"
          data-testid="uninstall"
          onClick={() => void uninstall()}
          disabled={removing}
          className="inline-flex h-8 items-center gap-1.5 rounded-full border border-[#e5484d]/30 px-3 text-xs font-medium text-[#e5484d] hover:bg-[#e5484d]/5 disabled:opacity-60"
        >
          {removing ? <LoadingSvg className="h-3.5 w-3.5" /> : <BinIcon width={14} height={14} />}
          {t("model.label.uninstall")}
        </button>
      </div>
      <p className="mt-2 text-[11px] text-ink-light">{t("model.label.training_jobs_related_to_this_model")}</p>
    </div>
  );
}
