import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";

import { CloseIcon } from "../components/icons";
import { useOverlayTransition } from "../components/useOverlayTransition";
import { refreshListModel } from "./listModel";
import { ModelEstimate } from "./ModelEstimate";
import { ModelIcon } from "./ModelIcon";
import { ModelModelStats } from "./ModelModelStats";
import type { ModelRecord } from "./modelRecord";
import { SelectedModelStatus } from "./SelectedModelStatus";
import { gbOneDecimal } from "./sizes";
import { useModelRequirementsCheck } from "./useModelRequirementsCheck";

const amberNotice = "rounded-lg bg-[#FFAB00]/8 px-3 py-2 text-xs leading-5 text-[#FFAB00]";

function Requirement({ label, value, missing }: { label: string; value: string; missing: boolean }) {
  return (
    <div className={`flex gap-2 text-xs leading-5 ${missing ? "text-[#e5484d]" : "text-ink"}`}>
      <span className={`w-[118px] shrink-0 ${missing ? "" : "text-ink-light"}`}>{label}</span>
      <span className="min-w-0 break-words">{value}</span>
    </div>
  );
}

// The details of the chosen model, sliding in from the right over the window.
export function SelectedModel({
  model,
  isOpen,
  setIsOpen,
}: {
  model: ModelRecord;
  isOpen: boolean;
  setIsOpen: (open: boolean) => void;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const check = useModelRequirementsCheck(model);
  const close = useCallback(() => setIsOpen(false), [setIsOpen]);
  const { shown, visible } = useOverlayTransition(isOpen, close);

  if (!shown) return null;
  const needsCheck = !model.localImage || model.isOutOfDate;
  const config = model.config;
  const title = t("model.label.minimum_system_requirements").replace(":", "");

  // Drawn at the end of the document: the page's area is contained, so a
  // fixed layer inside it would cover that area alone. It stays beneath the
  // frame's own corner controls (z-30).
  return createPortal(
    <div className="fixed inset-0 z-[29]">
      <div
        data-testid="details-backdrop"
        onClick={close}
        className={`absolute inset-0 bg-black/64 transition-opacity duration-300 ${visible ? "opacity-100" : "opacity-0"}`}
      />
      <aside
        role="dialog"
        aria-modal="true"
        aria-label={model.name}
        className={`absolute top-0 right-0 flex h-full w-[400px] flex-col gap-4 overflow-y-auto bg-white bg-cover bg-top px-6 pt-5 pb-8 shadow-2xl transition-transform duration-300 ${
          visible ? "translate-x-0" : "translate-x-full"
        }`}
        style={{ backgroundImage: "url(/assets/images/background/background-model-info.png)" }}
      >
        <button
          type="button"
          aria-label="close"
          onClick={close}
          className="self-end rounded-full p-1 text-ink-light hover:bg-black/5 hover:text-ink"
        >
          <CloseIcon width={20} height={20} />
        </button>
        <div className="flex items-start gap-3">
          <ModelIcon src={model.icon} size={40} />
          <div className="min-w-0 flex-1">
            <h2 className="truncate font-mono text-base font-medium text-ink">{model.name}</h2>
            <div className="mt-1">
              <ModelModelStats model={model} showBadge size="large" />
            </div>
          </div>
        </div>
        <SelectedModelStatus
          modelId={model.id}
          onUninstalled={() => {
            setIsOpen(false);
            refreshListModel(queryClient);
          }}
        />
        {model.isOutOfDate && <p className={amberNotice}>{t("model.label.update_to_receive_jobs")}</p>}
        {model.description && <p className="text-[13px] leading-6 text-ink/80">{model.description}</p>}
        <section className="rounded-xl border border-black/5 bg-white/80 p-4">
          <h3 className="mb-2 text-xs font-medium text-ink">{t("model.label.estimate_time_and_reward")}</h3>
          <ModelEstimate model={model} size="large" />
        </section>
        <section className="rounded-xl border border-black/5 bg-white/80 p-4">
          <h3 className="mb-2 text-xs font-medium text-ink">{title}</h3>
          {needsCheck && !check.isSatisfied && (
            <p className={`${amberNotice} mb-3`}>
              {t("model.label.your_device_does_not_meet_the_requirements_to_train_jobs_related_to_this_model")}
            </p>
          )}
          <div className="flex flex-col gap-1.5">
            <Requirement label="Processor (CPU):" value={config?.cpu?.model ?? ""} missing={false} />
            <Requirement
              label="Memory:"
              value={`${gbOneDecimal(config?.ram?.total)} GB RAM`}
              missing={needsCheck && (check.missingRam > 0 || check.requiredRam === undefined)}
            />
            <Requirement
              label="Graphics:"
              value={`${gbOneDecimal(config?.gpu?.vram?.total)} GB VRAM`}
              missing={needsCheck && (check.missingVram > 0 || check.requiredVram === undefined)}
            />
            <Requirement
              label="Storage:"
              value={`${gbOneDecimal(config?.disk?.total)} GB available storage`}
              missing={needsCheck && (check.missingDiskSpace > 0 || check.requiredDiskSpace === undefined)}
            />
          </div>
        </section>
      </aside>
    </div>,
    document.body,
  );
}
