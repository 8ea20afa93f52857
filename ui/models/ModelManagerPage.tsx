import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";

import { FadingWrapper } from "../components/FadingWrapper";
import { ModelsIcon } from "../components/icons";
import { useCatalogueButProgress } from "./modelStore";
import { refreshListModel, useListModel } from "./listModel";
import { filterModels } from "./modelState";
import { searchModels, tabAfterChange, tabLabels, tabLists, type ModelTab } from "./modelTabs";
import { ListModel } from "./ListModel";
import { Navbar } from "./Navbar";

// Where the member browses, installs, updates, switches and removes models.
export function ModelManagerPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  useListModel();
  // The cards' install controls follow a pull's progress themselves.
  const allModels = useCatalogueButProgress();
  const lists = useMemo(() => filterModels(allModels), [allModels]);
  const [activeTab, setActiveTab] = useState<ModelTab>("all");
  const [searchText, setSearchText] = useState("");

  useEffect(() => refreshListModel(queryClient, false), [queryClient]);
  useEffect(() => setActiveTab((tab) => tabAfterChange(tab, lists)), [lists]);

  const shown = searchModels(lists[tabLists[activeTab]], searchText);
  return (
    <FadingWrapper className="min-h-full bg-surface bg-[url(/assets/images/background/background-train-page.png)] bg-cover bg-top bg-no-repeat">
      <div className="px-8 pt-6 pb-10">
        <Navbar
          activeTab={activeTab}
          setActiveTab={setActiveTab}
          searchText={searchText}
          setSearchText={setSearchText}
          installedModelCount={lists.installedModels.length}
          notInstalledModelCount={lists.notInstalledModels.length}
          discontinuedModelCount={lists.discontinuedModels.length}
          outOfDateModelCount={lists.outOfDateModels.length}
        />
        <div className="pt-7">
          <ListModel data={shown} isInstalled={activeTab === "installed"} />
          {shown.length === 0 && (
            <div data-testid="no-models" className="flex flex-col items-center gap-2 pt-20 text-ink-light">
              <ModelsIcon width={36} height={36} />
              <span className="text-xs">{`${t(tabLabels[activeTab])} · 0`}</span>
            </div>
          )}
        </div>
      </div>
    </FadingWrapper>
  );
}
