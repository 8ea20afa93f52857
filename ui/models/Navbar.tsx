import { useTranslation } from "react-i18next";

import { SearchIcon } from "../components/icons";
import { tabLabels, type ModelTab } from "./modelTabs";

// The tab bar of the model page with the search field.
export function Navbar({
  activeTab,
  setActiveTab,
  searchText,
  setSearchText,
  installedModelCount,
  notInstalledModelCount,
  discontinuedModelCount,
  outOfDateModelCount,
}: {
  activeTab: ModelTab;
  setActiveTab: (tab: ModelTab) => void;
  searchText: string;
  setSearchText: (text: string) => void;
  installedModelCount: number;
  notInstalledModelCount: number;
  discontinuedModelCount: number;
  outOfDateModelCount: number;
}) {
  const { t } = useTranslation();
  const tabs: [ModelTab, number, boolean][] = [
    ["all", notInstalledModelCount, true],
    ["installed", installedModelCount, true],
    ["out_of_date", outOfDateModelCount, outOfDateModelCount > 0],
    ["discontinued", discontinuedModelCount, discontinuedModelCount > 0],
  ];
  return (
    <div className="flex items-end justify-between border-b border-black/[0.06]">
      <div role="tablist" className="flex gap-6">
        {tabs
          .filter(([, , shown]) => shown)
          .map(([tab, count]) => {
            const active = tab === activeTab;
            return (
              <button
                key={tab}
                type="button"
                role="tab"
                data-tab={tab}
                aria-selected={active}
                onClick={() => setActiveTab(tab)}
                className={`-mb-px flex items-center gap-1.5 border-b-2 pt-1 pb-3 text-sm transition-colors ${
                  active ? "border-primary font-medium text-ink" : "border-transparent text-ink-light hover:text-ink"
                }`}
              >
                {t(tabLabels[tab])}
                <span
                  className={`rounded-full px-1.5 text-[11px] leading-[18px] ${active ? "bg-primary text-white" : "bg-black/[0.06] text-ink-light"}`}
                >
                  {count}
                </span>
              </button>
            );
          })}
      </div>
      <label className="mb-2 flex h-9 w-[220px] items-center gap-2 rounded-full border border-black/[0.08] bg-white px-3 text-ink-light focus-within:border-primary">
        <SearchIcon width={16} height={16} />
        <input
          type="search"
          value={searchText}
          onChange={(event) => setSearchText(event.target.value)}
          placeholder={t("model.label.search_model")}
          className="min-w-0 flex-1 bg-transparent text-xs text-ink outline-none placeholder:text-ink-light"
        />
      </label>
    </div>
  );
}
