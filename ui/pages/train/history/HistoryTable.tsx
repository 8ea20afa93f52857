import { useVirtualizer } from "@tanstack/react-virtual";
import { type RefObject, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";

import type { HistoryEntry } from "../../../api/trainingHistory";
import { formatBalance } from "../../../components/formatters";
import { ZevaCoinIcon } from "../../../components/icons";
import { entryTime } from "./historyRules";

// Every row is one line of text beside a 20 px coin: one height for all.
const ROW_HEIGHT = 41;
const OVERSCAN = 10;

// Where the table's rows begin inside the scrolling body, which also holds
// the total and the chart above them.
function useRowsOffset(body: HTMLElement | null, rowsTop: RefObject<HTMLElement | null>): number {
  const [offset, setOffset] = useState(0);
  useLayoutEffect(() => {
    if (!body || !rowsTop.current) return;
    const next = Math.round(rowsTop.current.getBoundingClientRect().top - body.getBoundingClientRect().top + body.scrollTop);
    if (next !== offset) setOffset(next);
  });
  return offset;
}

// The rewarded jobs: only the rows in view (and a few beyond) are in the
// document; empty rows above and below keep the scroll bar true to the list.
export function HistoryTable({ rows, body }: { rows: HistoryEntry[]; body: HTMLDivElement | null }) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const rowsTop = useRef<HTMLTableSectionElement>(null);
  const scrollMargin = useRowsOffset(body, rowsTop);
  const windowed = useVirtualizer({
    count: rows.length,
    getScrollElement: () => body,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN,
    scrollMargin,
    getItemKey: (index) => rows[index].id,
  });
  const items = windowed.getVirtualItems();
  const before = items.length > 0 ? items[0].start - scrollMargin : 0;
  const after = items.length > 0 ? windowed.getTotalSize() - (items[items.length - 1].end - scrollMargin) : 0;

  return (
    <table
      data-testid="history-table"
      aria-rowcount={rows.length + 1}
      className="w-full table-fixed border-separate border-spacing-0 text-left text-xs"
    >
      <colgroup>
        <col className="w-[23%]" />
        <col className="w-[24%]" />
        <col className="w-[19%]" />
        <col className="w-[17%]" />
        <col className="w-[17%]" />
      </colgroup>
      <thead className="sticky top-0 z-[2]">
        <tr className="bg-[#EAEBF1] text-ink-light">
          <th className="rounded-tl-xl px-4 py-2.5 font-medium">{t("train.label.time")}</th>
          <th className="px-4 py-2.5 font-medium">{t("train.label.job")}</th>
          <th className="px-4 py-2.5 font-medium">{t("train.label.type")}</th>
          <th className="px-4 py-2.5 font-medium">{t("train.label.completed_duration")}</th>
          <th className="rounded-tr-xl px-4 py-2.5 font-medium">{t("train.label.reward")}</th>
        </tr>
      </thead>
      <tbody ref={rowsTop}>
        {before > 0 && <tr aria-hidden style={{ height: before }} />}
        {items.map((item) => {
          const row = rows[item.index];
          return (
            <tr
              key={item.key}
              data-testid="history-row"
              aria-rowindex={item.index + 2}
              style={{ height: ROW_HEIGHT }}
              className="[&>td]:border-t [&>td]:border-black/5"
            >
              <td className="truncate px-4 py-2.5 text-ink tabular-nums">{entryTime(row.createdAt, language)}</td>
              <td className="truncate px-4 py-2.5 text-ink">{row.modelType}</td>
              <td className="truncate px-4 py-2.5">
                <span className="rounded-full border border-[#ABEFC6] bg-[#ECFDF3] px-2 py-0.5 text-[11px] text-[#067647]">
                  {row.type}
                </span>
              </td>
              <td className="truncate px-4 py-2.5 text-ink tabular-nums">
                {row.trainTime ?? 0} {t("train.label.seconds")}
              </td>
              <td className="px-4 py-2.5">
                <span className="flex items-center gap-1 font-semibold text-ink tabular-nums">
                  <ZevaCoinIcon width={20} height={20} />+{formatBalance(row.amount, 5)}
                </span>
              </td>
            </tr>
          );
        })}
        {after > 0 && <tr aria-hidden style={{ height: after }} />}
      </tbody>
    </table>
  );
}
