import { useTranslation } from "react-i18next";

import { Modal } from "../../components/Modal";
import type { Update } from "../../native/updater";
import { SimpleProgressBar } from "./SimpleProgressBar";
import { notesAsShown } from "./updateRules";

export interface UpdateDialogProps {
  open: boolean;
  update: Update | null;
  checking: boolean;
  downloading: boolean;
  installing: boolean;
  received: number;
  total: number;
  onUpdateNow: () => void;
  onLater: () => void;
  onDismiss: () => void;
}

export function UpdateDialog(props: UpdateDialogProps) {
  const { t } = useTranslation();
  const { update, checking, downloading, installing } = props;
  const title = checking
    ? t("update.label.checking_for_updates")
    : installing
      ? t("update.label.update_in_progress")
      : downloading
        ? t("update.label.downloading_update")
        : t("update.label.new_version_available", { version: update?.version ?? "" });
  const notes = notesAsShown(update?.body);

  return (
    <Modal
      open={props.open}
      onDismiss={props.onDismiss}
      label="update"
      className="flex max-h-[80vh] w-[384px] flex-col gap-4 rounded-lg! p-6"
    >
      <h2 data-testid="update-title" className="font-bold text-ink">
        {title}
      </h2>
      {notes && (
        <div
          data-testid="update-notes"
          className="max-h-[220px] overflow-y-auto text-xs leading-7 whitespace-pre-wrap text-ink/80 [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
        >
          {notes}
        </div>
      )}
      {(downloading || installing) && <SimpleProgressBar current={props.received} total={props.total} />}
      {!downloading && !installing && (
        <div className="flex flex-col gap-2">
          <button
            type="button"
            data-testid="update-now"
            onClick={props.onUpdateNow}
            className="h-10 w-full rounded-lg bg-primary text-sm font-medium text-white hover:opacity-90"
          >
            {t("update.label.update_now")}
          </button>
          <button
            type="button"
            data-testid="update-later"
            onClick={props.onLater}
            className="h-10 w-full rounded-lg text-sm font-medium text-primary hover:bg-primary/5"
          >
            {t("update.label.later")}
          </button>
        </div>
      )}
    </Modal>
  );
}
