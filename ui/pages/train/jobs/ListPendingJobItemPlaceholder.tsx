import { useTranslation } from "react-i18next";

import { LoadingSvg } from "../../../components/LoadingSvg";
import { CardFrame } from "./CardFrame";

// A free place in the queue: the client is waiting for a job.
export function ListPendingJobItemPlaceholder() {
  const { t } = useTranslation();
  return (
    <CardFrame testId="job-placeholder">
      <div className="flex h-full flex-col items-center justify-center gap-2 text-xs text-ink-light">
        <LoadingSvg className="h-6 w-6" />
        <span>{t("job.label.waiting_for_job")}</span>
      </div>
    </CardFrame>
  );
}
