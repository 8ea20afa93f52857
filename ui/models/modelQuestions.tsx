// The questions the model screens ask through the question dialog.
import type { TFunction } from "i18next";

import type { AskPopupOptions } from "../components/askPopupOptions";
import { PopupWarningIcon } from "../components/icons";
import type { ModelRecord } from "./modelRecord";
import type { RequirementCheck } from "./requirements";
import { gbTwoDecimals } from "./sizes";

const cancelButton = (t: TFunction) => ({
  id: "cancel",
  label: t("model.label.cancel"),
  className: "rounded-full border border-black/10 bg-white text-ink",
});
const confirmButton = (t: TFunction) => ({
  id: "confirm",
  label: t("model.label.confirm"),
  className: "rounded-full bg-primary text-white",
});

const narrow = {
  largeIcon: <PopupWarningIcon width={80} height={80} />,
  containerClassName: "max-w-[327px]",
  contentClassName: "text-center text-[13px]",
};

function confirmation(t: TFunction, message: string): AskPopupOptions {
  return { title: "", message, buttons: [cancelButton(t), confirmButton(t)], buttonsInColumn: false, ...narrow };
}

export const disableModelQuestion = (t: TFunction) => confirmation(t, t("model.label.disable_model_description"));

export const uninstallModelQuestion = (t: TFunction, model: ModelRecord) =>
  confirmation(t, t("model.label.uninstall_model_name_description", { model_name: model.name }));

// What a computer lacks, by the requirement (not the shortfall) in GB; a
// requirement the model does not state is named as such.
export function missingRequirements(check: RequirementCheck): string[] {
  const missing: string[] = [];
  const item = (required: number | undefined, lacking: number, what: string) => {
    if (required === undefined) missing.push(`${what} not stated`);
    else if (lacking > 0) missing.push(`${gbTwoDecimals(required)} GB ${what}`);
  };
  item(check.requiredVram, check.missingVram, "GPU VRAM");
  item(check.requiredRam, check.missingRam, "RAM");
  item(check.requiredDiskSpace, check.missingDiskSpace, "Disk Space");
  return missing;
}

function detailsQuestion(t: TFunction, message: string): AskPopupOptions {
  return {
    title: "",
    message,
    buttons: [
      { id: "ok", label: t("model.label.view_details"), className: "rounded-full bg-primary text-white" },
      { id: "cancel", label: t("model.label.later"), className: "rounded-full border border-black/10 bg-white text-ink" },
    ],
    buttonsInColumn: true,
    ...narrow,
  };
}

export function requirementsQuestion(t: TFunction, check: RequirementCheck): AskPopupOptions {
  const message = `${t("model.label.could_not_install_this_model")} ${t("model.label.minimum_system_requirements")} ${missingRequirements(
    check,
  ).join(", ")}. ${t("model.label.please_upgrade_your_system")}`;
  return detailsQuestion(t, message);
}

export const outOfDateQuestion = (t: TFunction) => detailsQuestion(t, t("model.label.out_of_date_description"));
