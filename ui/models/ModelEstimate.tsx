import { useTranslation } from "react-i18next";

import { ClockIcon, ZevaIcon } from "../components/icons";
import type { ModelRecord } from "./modelRecord";

const bound = (value: number | undefined) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// Seconds and reward of one job.
export function ModelEstimate({ model, size = "small" }: { model: ModelRecord; size?: "small" | "large" }) {
  const { t } = useTranslation();
  const seconds = model.estimate?.secondPerJob;
  const zeva = model.estimate?.zevaPerJob;
  const large = size === "large";
  const glyph = large ? 15 : 13;
  return (
    <div className={`flex flex-col gap-1 text-ink ${large ? "text-[13px]" : "text-xs"}`}>
      {!large && <span className="text-[10px] text-ink-light">{t("model.label.estimate")}</span>}
      <span className="inline-flex items-center gap-1.5">
        <ClockIcon width={glyph} height={glyph} className="text-ink-light" />
        {`${bound(seconds?.from)}s - ${bound(seconds?.to)}s`}
        <span className="text-ink-light">{` / ${t("model.label.job")}`}</span>
      </span>
      <span className="inline-flex items-center gap-1.5">
        <ZevaIcon width={glyph} height={glyph} />
        {`${bound(zeva?.from)} - ${bound(zeva?.to)} ZEVA`}
        <span className="text-ink-light">{` / ${t("model.label.job")}`}</span>
      </span>
    </div>
  );
}
