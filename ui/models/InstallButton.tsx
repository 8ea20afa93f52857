import { useQueryClient } from "@tanstack/react-query";
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";

import { formatSize } from "../components/formatters";
import { WarningIcon } from "../components/icons";
import { LoadingSvg } from "../components/LoadingSvg";
import { installModel, useInstallRequests } from "./installModel";
import { isComingSoon } from "./modelState";
import { useModelStore } from "./modelStore";
import { downloadProgress, installState } from "./pullProgress";
import { useModelRequirementsCheck } from "./useModelRequirementsCheck";

const buttonBase = "inline-flex items-center justify-center gap-1.5 rounded-full font-medium transition-colors";

function ProgressRing({ percent }: { percent: number }) {
  const radius = 9;
  const length = 2 * Math.PI * radius;
  return (
    <span
      role="progressbar"
      aria-valuenow={Math.round(percent)}
      aria-valuemin={0}
      aria-valuemax={100}
      title={`${percent.toFixed(1)}%`}
      className="relative inline-flex h-6 w-6 items-center justify-center"
    >
      <svg viewBox="0 0 24 24" width={24} height={24} className="-rotate-90">
        <circle cx="12" cy="12" r={radius} fill="none" stroke="#ffffff1f" strokeWidth={6} />
        <circle
          cx="12"
          cy="12"
          r={radius}
          fill="none"
          stroke="#8D38FD"
          strokeWidth={6}
          strokeDasharray={length}
          strokeDashoffset={length * (1 - Math.min(percent, 100) / 100)}
        />
      </svg>
      <span className="absolute h-1.5 w-1.5 rounded-[1px] bg-primary" />
    </span>
  );
}

// Install, update or the download's progress, for cards ("small") and the
// details ("large").
export function InstallButton({ modelId, size = "small" }: { modelId: string; size?: "small" | "large" }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const model = useModelStore((state) => state.allModels.find((m) => m.id === modelId));
  const check = useModelRequirementsCheck(model);
  const starting = useInstallRequests((state) => state.ids.includes(modelId));
  if (!model) return null;
  const state = installState(model);
  const large = size === "large";

  if (state === "installing") {
    return (
      <button
        type="button"
        disabled
        data-install-state="installing"
        className={`${buttonBase} cursor-default bg-primary/10 text-primary ${large ? "h-10 w-full text-sm" : "h-7 px-3 text-xs"}`}
      >
        <LoadingSvg className="h-3.5 w-3.5" />
        {t("model.label.installing")}
      </button>
    );
  }
  if (state === "downloading") {
    const progress = downloadProgress(model);
    if (!large)
      return (
        <span data-install-state="downloading">
          <ProgressRing percent={progress.percent} />
        </span>
      );
    return (
      <div data-install-state="downloading" className="w-full rounded-xl border border-black/5 bg-white p-3 text-xs text-ink">
        <div className="h-0.5 w-full overflow-hidden rounded bg-primary/15">
          <div
            className="h-0.5 bg-primary transition-[width] duration-300"
            style={{ width: `${Math.min(progress.percent, 100)}%` }}
          />
        </div>
        <p className="mt-2 font-medium">{`${t("model.label.downloading")} (${progress.percent.toFixed(1)}%)`}</p>
        <p className="mt-0.5 text-ink-light">
          {t("model.label.n_of_m_downloaded", { n: formatSize(progress.downloaded), m: formatSize(progress.total) })}
        </p>
      </div>
    );
  }
  if (model.isDiscontinued && !large) return null;

  const disabled = starting || !check.isSatisfied || isComingSoon(model);
  const start = (event: MouseEvent) => {
    event.stopPropagation();
    void installModel(model.id, check, queryClient);
  };
  const failure = model.downloadError ? t("model.label.model_name_installation_failed", { model_name: model.name }) : null;
  const button = (
    <button
      type="button"
      onClick={start}
      disabled={disabled}
      data-install-state={state}
      className={`${buttonBase} bg-primary text-white hover:bg-primary-dark disabled:cursor-not-allowed disabled:bg-black/10 disabled:text-ink-light ${
        large ? "h-10 w-full text-sm" : "h-7 px-4 text-xs"
      }`}
    >
      {t(state === "update" ? "model.label.update" : "model.label.install")}
    </button>
  );
  if (!failure) return button;
  if (!large) {
    return (
      <span className="inline-flex items-center gap-1.5">
        <span data-testid="install-failed" title={`${failure}: ${model.downloadError}`} className="text-[#e5484d]">
          <WarningIcon width={16} height={16} />
        </span>
        {button}
      </span>
    );
  }
  return (
    <div className="flex w-full flex-col gap-2">
      <p data-testid="install-failed" className="rounded-lg bg-[#e5484d]/8 px-3 py-2 text-xs leading-5 text-[#c4282d]">
        <span className="font-medium">{failure}</span>
        <br />
        <span className="break-words">{model.downloadError}</span>
      </p>
      {button}
    </div>
  );
}
