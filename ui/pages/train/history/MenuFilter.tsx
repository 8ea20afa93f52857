import { useEffect, useRef, useState } from "react";

import { CheckIcon, DirectionDownIcon } from "../../../components/icons";
import type { FilterEntry } from "./historyRules";

// The menu that narrows the chart and the table to one kind of work.
export function MenuFilter({
  filters,
  selectedFilter,
  setSelectedFilter,
}: {
  filters: FilterEntry[];
  selectedFilter: FilterEntry | undefined;
  setSelectedFilter: (filter: FilterEntry) => void;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const away = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open]);

  return (
    <div ref={box} className="relative">
      <button
        type="button"
        data-testid="history-filter"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex items-center gap-2 rounded-lg border border-black/10 px-3 py-1.5 text-xs font-medium text-ink hover:bg-black/[0.03]"
      >
        {selectedFilter?.label ?? ""}
        <DirectionDownIcon
          width={16}
          height={16}
          className={`transition-transform duration-200 ease-out ${open ? "rotate-180" : "rotate-0"}`}
        />
      </button>
      <ul
        role="listbox"
        className={`absolute top-full right-0 z-10 mt-1 w-[208px] origin-top-right rounded-lg bg-[#eee] p-[6px] shadow-lg transition duration-100 ${
          open ? "scale-100 opacity-100" : "pointer-events-none scale-95 opacity-0"
        }`}
      >
        {filters.map((filter) => {
          const chosen = filter.key === selectedFilter?.key;
          return (
            <li key={filter.key}>
              <button
                type="button"
                role="option"
                aria-selected={chosen}
                tabIndex={open ? 0 : -1}
                onClick={() => {
                  setSelectedFilter(filter);
                  setOpen(false);
                }}
                className={`flex w-full items-center justify-between rounded-md px-2 py-1.5 text-left text-xs text-ink hover:bg-white/70 ${
                  chosen ? "bg-white/60" : ""
                }`}
              >
                <span className="truncate">{filter.label}</span>
                {chosen && (
                  <CheckIcon
                    width={16}
                    height={16}
                    role="img"
                    aria-hidden={false}
                    aria-label="check"
                    className="shrink-0 text-primary"
                  />
                )}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
