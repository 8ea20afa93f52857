// The model catalogue: the network's models joined with what this computer
// holds, kept in memory and in local storage as "model-store".
import { create } from "zustand";
import { useStoreWithEqualityFn } from "zustand/traditional";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";

import type { ImagePullProgress } from "../native/pullProgress";
import type { ModelRecord } from "./modelRecord";
import { filterModels, type FilteredModels, installedModelTypes } from "./modelState";
import { recordPullProgress } from "./pullProgress";

export interface ModelState {
  allModels: ModelRecord[];
}

export interface ModelActions {
  setAllModels: (models: ModelRecord[]) => void;
  getInstalledModels: () => ModelRecord[];
  getFilteredModels: () => FilteredModels;
  toggleModelEnabled: (id: string) => void;
  updateDownloadInfo: (item: ImagePullProgress) => void;
  // Several pull items in their order, as one change of the list.
  updateDownloadInfoItems: (items: ImagePullProgress[]) => void;
  setIsDownloading: (dockerName: string, value: boolean) => void;
  // A pull of the reference ended in an error: no record stays downloading
  // or shows a finished-looking progress, and the reason is kept for the card.
  setDownloadFailed: (dockerName: string, reason: string) => void;
  getInstalledModelTypes: (onlyEnabled?: boolean) => string[];
}

export const MODEL_STORE_KEY = "model-store";
export const MODEL_STORE_VERSION = 1.7;

export const initialModelState: ModelState = { allModels: [] };

// The stored form: no progress, nothing downloading.
export function storedModels(models: ModelRecord[]): ModelRecord[] {
  return models.map((model) => {
    const { downloadInfo: _progress, downloadError: _error, ...rest } = model;
    return { ...rest, isDownloading: false } as ModelRecord;
  });
}

// A stored list read back; anything that is not a list of records with ids
// counts as no list.
function readStoredModels(value: unknown): ModelRecord[] | null {
  const list = (value as { allModels?: unknown } | null)?.allModels;
  if (!Array.isArray(list)) return null;
  if (!list.every((m) => typeof m === "object" && m !== null && typeof (m as ModelRecord).id === "string")) return null;
  return list.map((m: ModelRecord) => ({ ...m, isDownloading: false, downloadInfo: [] }));
}

// Local storage whose unreadable text counts as nothing stored. It keeps
// the text it last wrote, so that a change that leaves the stored form as
// it was (pull progress, which is never stored) writes nothing.
function tolerantStorage(): StateStorage {
  let lastWritten: string | null = null;
  return {
    getItem: (name) => {
      const text = window.localStorage.getItem(name);
      if (text === null) return null;
      try {
        JSON.parse(text);
        return text;
      } catch {
        console.error(`The stored ${name} is not readable; the catalogue starts empty`);
        return null;
      }
    },
    setItem: (name, value) => {
      if (value === lastWritten && window.localStorage.getItem(name) === value) return;
      window.localStorage.setItem(name, value);
      lastWritten = value;
    },
    removeItem: (name) => window.localStorage.removeItem(name),
  };
}

// What a record holds of its pull: whether one runs, its items, why it
// failed. Only the install control shows these.
const pullFields = new Set(["isDownloading", "downloadInfo", "downloadError"]);
const keptFields = (model: ModelRecord) => Object.keys(model).filter((key) => !pullFields.has(key));

// Two records that differ at most in pull progress.
function sameButProgress(a: ModelRecord, b: ModelRecord): boolean {
  if (a === b) return true;
  const keys = keptFields(a);
  if (keys.length !== keptFields(b).length) return false;
  return keys.every((key) => Object.is(a[key], b[key]));
}

// Two catalogues that differ at most in pull progress: screens that do not
// show it read the list with this, so that a pull, from its start to its
// end, does not redraw them.
export const sameCatalogueButProgress = (a: ModelRecord[], b: ModelRecord[]): boolean =>
  a === b || (a.length === b.length && a.every((model, i) => sameButProgress(model, b[i])));

// The catalogue for screens that do not show pull progress.
export const useCatalogueButProgress = (): ModelRecord[] =>
  useStoreWithEqualityFn(useModelStore, (state) => state.allModels, sameCatalogueButProgress);

const mapByDockerName = (models: ModelRecord[], dockerName: string, change: (m: ModelRecord) => ModelRecord) =>
  models.map((m) => (m.dockerName === dockerName ? change(m) : m));

export const useModelStore = create<ModelState & ModelActions>()(
  persist(
    (set, get) => ({
      ...initialModelState,
      setAllModels: (allModels) => set({ allModels }),
      getInstalledModels: () => get().allModels.filter((m) => m.localImage),
      getFilteredModels: () => filterModels(get().allModels),
      toggleModelEnabled: (id) =>
        set((state) => ({ allModels: state.allModels.map((m) => (m.id === id ? { ...m, isEnabled: !m.isEnabled } : m)) })),
      updateDownloadInfo: (item) => get().updateDownloadInfoItems([item]),
      updateDownloadInfoItems: (items) => {
        const next = items.reduce(recordPullProgress, get().allModels);
        if (next !== get().allModels) set({ allModels: next });
      },
      setIsDownloading: (dockerName, value) =>
        set((state) => ({
          allModels: mapByDockerName(state.allModels, dockerName, (m) =>
            value ? { ...m, isDownloading: true, downloadError: undefined } : { ...m, isDownloading: false },
          ),
        })),
      setDownloadFailed: (dockerName, reason) =>
        set((state) => ({
          allModels: mapByDockerName(state.allModels, dockerName, (m) => ({
            ...m,
            isDownloading: false,
            downloadInfo: [],
            downloadError: reason,
          })),
        })),
      getInstalledModelTypes: (onlyEnabled = false) => installedModelTypes(get().allModels, onlyEnabled),
    }),
    {
      name: MODEL_STORE_KEY,
      version: MODEL_STORE_VERSION,
      storage: createJSONStorage(tolerantStorage),
      partialize: (state) => ({ allModels: storedModels(state.allModels) }),
      migrate: (_stored, version) => {
        console.error(
          `The stored ${MODEL_STORE_KEY} has version ${version}, not ${MODEL_STORE_VERSION}; the catalogue starts empty`,
        );
        return initialModelState;
      },
      merge: (stored, current) => ({ ...current, allModels: readStoredModels(stored) ?? current.allModels }),
    },
  ),
);
