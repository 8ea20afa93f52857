import { useTranslation } from "react-i18next";

import { appPopups } from "../components/appPopups";
import { Switch } from "../components/Switch";
import { disableModelQuestion } from "./modelQuestions";
import { useModelStore } from "./modelStore";

// The switch that lets a model take jobs; switching off asks first.
export function ToggleEnableModel({ modelId }: { modelId: string }) {
  const { t } = useTranslation();
  const enabled = useModelStore((state) => state.allModels.find((m) => m.id === modelId)?.isEnabled ?? false);
  const change = async (next: boolean) => {
    if (!next && (await appPopups.openAskPopup(disableModelQuestion(t))) !== "confirm") return;
    const current = useModelStore.getState().allModels.find((m) => m.id === modelId);
    if (current && current.isEnabled !== next) useModelStore.getState().toggleModelEnabled(modelId);
  };
  return (
    <Switch
      checked={enabled}
      onChange={(next) => void change(next)}
      label={t("model.label.training_jobs_related_to_this_model")}
    />
  );
}
