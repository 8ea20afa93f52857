// The tabs of the model page, their fallbacks and the search.
import type { ModelRecord } from "./modelRecord";
import type { FilteredModels } from "./modelState";

export type ModelTab = "all" | "installed" | "out_of_date" | "discontinued";

export const tabLists: Record<ModelTab, keyof FilteredModels> = {
  all: "notInstalledModels",
  installed: "installedModels",
  out_of_date: "outOfDateModels",
  discontinued: "discontinuedModels",
};

export const tabLabels: Record<ModelTab, string> = {
  all: "model.label.all_models",
  installed: "model.label.models_installed",
  out_of_date: "model.label.out_of_date",
  discontinued: "model.label.discontinued",
};

// "all" and "installed" always; the other two while they list something.
export function visibleTabs(lists: FilteredModels): ModelTab[] {
  const tabs: ModelTab[] = ["all", "installed"];
  if (lists.outOfDateModels.length > 0) tabs.push("out_of_date");
  if (lists.discontinuedModels.length > 0) tabs.push("discontinued");
  return tabs;
}

// The tab to show once the lists changed: an emptied "discontinued" falls
// back to "all", an emptied "out_of_date" to "installed".
export function tabAfterChange(active: ModelTab, lists: FilteredModels): ModelTab {
  if (active === "discontinued" && lists.discontinuedModels.length === 0) return "all";
  if (active === "out_of_date" && lists.outOfDateModels.length === 0) return "installed";
  return active;
}

// The records whose name, reference, local tags, description or type hold
// the text, letter case ignored, in their order.
export function searchModels(models: ModelRecord[], text: string): ModelRecord[] {
  const needle = text.toLowerCase();
  if (!needle) return models;
  return models.filter((m) =>
    [m.name, m.dockerName, ...(m.localImage?.RepoTags ?? []), m.description, m.type].some(
      (field) => typeof field === "string" && field.toLowerCase().includes(needle),
    ),
  );
}

export type BadgeKind = "new" | "trending" | "popular" | "comingsoon";

// The first of these words the topics hold decides the badge.
export function badgeOf(topics: string | undefined): BadgeKind | null {
  const text = (topics ?? "").toLowerCase();
  for (const kind of ["new", "trending", "popular", "comingsoon"] as const) if (text.includes(kind)) return kind;
  return null;
}
