import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";

import { appPopups } from "../components/appPopups";
import { ChevronRightIcon, WarningIcon } from "../components/icons";
import { InstallButton } from "./InstallButton";
import { ModelBadge } from "./ModelBadge";
import { ModelEstimate } from "./ModelEstimate";
import { ModelIcon } from "./ModelIcon";
import { ModelModelStats } from "./ModelModelStats";
import { outOfDateQuestion, requirementsQuestion } from "./modelQuestions";
import type { ModelRecord } from "./modelRecord";
import { ToggleEnableModel } from "./ToggleEnableModel";
import { useModelRequirementsCheck } from "./useModelRequirementsCheck";

// One model's card; its element id is the model's id.
export function ListModelItem({
  model,
  isFilterInstalled,
  onSelect,
}: {
  model: ModelRecord;
  isFilterInstalled: boolean;
  onSelect: (model: ModelRecord) => void;
}) {
  const { t } = useTranslation();
  const check = useModelRequirementsCheck(model);
  const warnsRequirements = !check.isSatisfied && !isFilterInstalled;
  const showWarning = warnsRequirements || model.isOutOfDate;

  const warn = async (event: MouseEvent) => {
    event.stopPropagation();
    const question = warnsRequirements ? requirementsQuestion(t, check) : outOfDateQuestion(t);
    if ((await appPopups.openAskPopup(question)) === "ok") onSelect(model);
  };

  // The card's faint shadow has no blur: where the web view paints in
  // software, a blurred one costs about 7 ms a card at every repaint that
  // reaches it, which is most of what a change on the model page costs.
  return (
    <div
      id={model.id}
      role="button"
      tabIndex={0}
      onClick={() => onSelect(model)}
      onKeyDown={(event) => {
        if (event.key === "Enter") onSelect(model);
      }}
      className="animate-card-in relative flex cursor-pointer flex-col rounded-2xl border border-black/[0.06] bg-white px-4 pt-5 pb-4 shadow-[0_1px_0_rgba(23,23,28,0.04)] transition-colors duration-200 outline-none hover:border-[#009874] focus-visible:border-[#009874]"
    >
      {model.topics && (
        <div className="absolute -top-2 left-3">
          <ModelBadge badge={model.topics} />
        </div>
      )}
      <div className="flex items-center gap-2">
        <ModelIcon src={model.icon} size={16} />
        <span className="min-w-0 flex-1 truncate font-mono text-sm font-medium text-ink">{model.name}</span>
        <ChevronRightIcon width={16} height={16} className="shrink-0 text-ink-light" />
      </div>
      <div className="mt-1.5">
        <ModelModelStats model={model} />
      </div>
      <div className="mt-4 flex items-end justify-between gap-2">
        <ModelEstimate model={model} />
        <div className="flex shrink-0 items-center gap-2">
          {showWarning && (
            <button
              type="button"
              onClick={(event) => void warn(event)}
              aria-label="warning"
              className="text-[#FFAB00] hover:opacity-80"
            >
              <WarningIcon width={16} height={16} />
            </button>
          )}
          {isFilterInstalled && !model.isOutOfDate ? (
            <ToggleEnableModel modelId={model.id} />
          ) : (
            <InstallButton modelId={model.id} />
          )}
        </div>
      </div>
    </div>
  );
}
