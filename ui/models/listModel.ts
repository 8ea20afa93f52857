// The catalogue query: the network's model list merged with the local
// images into the model store.
import { type QueryClient, queryOptions, useQuery } from "@tanstack/react-query";

import { getConfigModels } from "../api/configModels";
import { nativeCommands } from "../native/commands";
import { useModelStore } from "./modelStore";
import type { ModelRecord } from "./modelRecord";
import { mergeCatalogue } from "./catalogueMerge";

export const modelKeys = {
  list: ["list-model"] as const,
};

// A merge that was cancelled (restarted, or its query marked stale) writes
// nothing: finishing after the newer one, it would put an older list back.
export async function fetchListModel({ signal }: { signal?: AbortSignal } = {}): Promise<ModelRecord[]> {
  const network = await getConfigModels();
  const images = await nativeCommands.docker.getListImages();
  signal?.throwIfAborted();
  // Read only now: a pull or a switch may have changed the store meanwhile.
  const current = useModelStore.getState().allModels;
  const merged = mergeCatalogue(network, images, current);
  useModelStore.getState().setAllModels(merged);
  console.log("modelsFromLocal", current);
  console.log("modelsFromServer", network);
  console.log("imagesFromLocal", images);
  console.log("finalModels", merged);
  return merged;
}

// The wait before retry n + 1 (n failures so far, from 0): 500 ms more each
// time, at most 10 s.
export const listModelRetryDelay = (failures: number) => Math.min(500 + 500 * failures, 10_000);

export const listModelRefetchInterval = 300_000;

export const listModelQueryOptions = queryOptions({
  queryKey: modelKeys.list,
  queryFn: fetchListModel,
  refetchOnMount: false,
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
  refetchInterval: listModelRefetchInterval,
  refetchIntervalInBackground: false,
  retry: true,
  retryDelay: listModelRetryDelay,
});

export const useListModel = () => useQuery(listModelQueryOptions);

// Merges again at once in the given cache; callers do not wait for it.
// After a pull or a removal a merge already running is restarted, so that
// it lists the images as they are now; otherwise a running one will do.
export function refreshListModel(queryClient: QueryClient, restart = true): void {
  void queryClient.refetchQueries({ queryKey: listModelQueryOptions.queryKey }, { cancelRefetch: restart }).catch(() => {});
}
