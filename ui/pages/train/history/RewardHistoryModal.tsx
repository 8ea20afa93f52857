import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";

import { useRewardHistory } from "../../../api/trainingHistory";
import { formatBalance } from "../../../components/formatters";
import { CloseIcon, ZevaCoinIcon } from "../../../components/icons";
import { Loading } from "../../../components/Loading";
import { Modal } from "../../../components/Modal";
import { usePainted } from "../../startup/usePainted";
import { MenuFilter } from "./MenuFilter";
import { HistoryTable } from "./HistoryTable";
import { type FilterEntry, filterList, historyRows } from "./historyRules";
import { StackedBarChart } from "./StackedBarChart";

// What the member has earned: the total, a chart per day and kind, and every
// rewarded job. The chosen kind outlives closing the dialog.
export function RewardHistoryModal({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const history = useRewardHistory(isOpen);
  const painted = usePainted();
  const data = history.data;
  const [chosenFilter, setSelectedFilter] = useState<FilterEntry>();
  const allLabel = t("train.label.all");
  const filters = useMemo(() => filterList(data, allLabel), [data, allLabel]);
  // All until the member picks a kind: known at the first render, so the
  // chart is not built once for no kind and again for All.
  const selectedFilter = chosenFilter ?? filters[0];
  const rows = useMemo(() => historyRows(data, selectedFilter), [data, selectedFilter]);
  const empty = rows.length === 0;
  // The table scrolls with the body: it renders again once the body is there.
  const [body, setBody] = useState<HTMLDivElement | null>(null);

  return (
    <Modal
      open={isOpen}
      onDismiss={onClose}
      label={t("train.label.reward_history")}
      backdrop="bg-black/70"
      // The chart is most of an opening: it is built once, out of sight and
      // without a record, once the train page has painted; an opening then
      // asks for the record and shows it in the chart already there.
      keptWhenClosed
      prebuilt={painted}
      className="flex max-h-[96vh] w-[86vw] max-w-[86vw] flex-col gap-3 py-4"
    >
      <div className="flex items-center justify-between px-4">
        <h2 className="text-base font-semibold text-ink">{t("train.label.reward_history")}</h2>
        <button type="button" onClick={onClose} className="rounded-full p-1 text-ink hover:bg-black/5">
          <CloseIcon width={24} height={24} role="img" aria-hidden={false} aria-label="close" />
        </button>
      </div>
      <div ref={setBody} data-testid="history-body" className="no-scrollbar flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto">
        <div className="mx-4 rounded-xl border border-black/10">
          <div className="sticky top-0 z-10 flex items-center justify-between rounded-t-xl bg-white p-4">
            <div className="flex items-center gap-3">
              <ZevaCoinIcon width={40} height={40} />
              <div>
                <p className="text-xs text-ink-light">{t("train.label.total_balance")}</p>
                <p data-testid="history-total" className="text-xl font-semibold text-ink">
                  {formatBalance(data?.totalAmount ?? 0)} ZEVA
                </p>
              </div>
            </div>
            <MenuFilter filters={filters} selectedFilter={selectedFilter} setSelectedFilter={setSelectedFilter} />
          </div>
          <div className="relative">
            {history.isLoading ? (
              <div className="absolute inset-0 z-[1] flex items-center justify-center">
                <Loading size={24} />
              </div>
            ) : (
              empty && (
                <p className="absolute inset-0 z-[1] flex -translate-y-14 items-center justify-center text-xs text-ink-light">
                  {t("train.label.history_empty")}
                </p>
              )
            )}
            <StackedBarChart data={data} filter={selectedFilter} />
          </div>
        </div>
        <div className="mx-4 flex flex-col gap-2">
          <h3 className="text-sm font-medium text-ink">{t("train.label.history_detail")}</h3>
          <div className="rounded-xl border border-black/10">
            <HistoryTable rows={rows} body={body} />
          </div>
          {empty && <p className="py-12 text-center text-xs text-ink-light">{t("train.label.history_empty")}</p>}
        </div>
      </div>
    </Modal>
  );
}
