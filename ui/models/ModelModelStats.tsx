import { useTranslation } from "react-i18next";

import { DownloadIcon } from "../components/icons";
import { ModelBadge } from "./ModelBadge";
import type { ModelRecord } from "./modelRecord";

function updatedDate(text: string, language: string): string {
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text ?? "";
  return date.toLocaleDateString(language, { year: "numeric", month: "short", day: "numeric" });
}

const compact = (value: number, language: string) =>
  new Intl.NumberFormat(language, { notation: "compact", maximumFractionDigits: 1 }).format(Number.isFinite(value) ? value : 0);

// Last update, installations and, when asked, the badge.
export function ModelModelStats({
  model,
  showBadge = false,
  size = "small",
}: {
  model: ModelRecord;
  showBadge?: boolean;
  size?: "small" | "large";
}) {
  const { t, i18n } = useTranslation();
  const language = i18n.language || "en-US";
  const dot = <span aria-hidden="true" className="h-[3px] w-[3px] rounded-full bg-ink-light" />;
  return (
    <div className={`flex flex-wrap items-center gap-1.5 text-ink-light ${size === "large" ? "text-xs" : "text-[10px]"}`}>
      <span>{t("model.label.updated_at", { date: updatedDate(model.updatedAt, language) })}</span>
      {dot}
      <span className="inline-flex items-center gap-0.5">
        <DownloadIcon width={size === "large" ? 13 : 11} height={size === "large" ? 13 : 11} />
        {compact(model.totalDownload, language)}
      </span>
      {showBadge && model.topics && (
        <>
          {dot}
          <ModelBadge badge={model.topics} hideTail />
        </>
      )}
    </div>
  );
}
