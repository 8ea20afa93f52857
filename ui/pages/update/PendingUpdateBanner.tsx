import { useTranslation } from "react-i18next";

import { WarningIcon } from "../../components/icons";

// Says that a downloaded update waits for the job queue to empty.
export function PendingUpdateBanner() {
  const { t } = useTranslation();
  return (
    <div
      data-testid="pending-update-banner"
      className="fixed top-0 right-0 z-30 flex items-center gap-2 rounded-bl-2xl bg-white px-4 py-2 text-xs text-ink shadow-[0_4px_16px_rgba(23,23,28,0.12)]"
    >
      <WarningIcon width={16} height={16} className="text-[#F59E0B]" strokeWidth={2} />
      {t("window.label.application_will_update_after_complete_all_pending_jobs")}
    </div>
  );
}
