// The polling queries over the native system facts. Each user polls at its
// own interval while shown; a cached value is never refetched because the
// page became visible, the network returned or a user mounted.
import { queryOptions, useQuery } from "@tanstack/react-query";

import { nativeCommands } from "../native/commands";
import { filterGpus } from "./gpuFilters";

const polling = {
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
  refetchOnMount: false,
  refetchIntervalInBackground: false,
} as const;

export const systemFactKeys = {
  overview: ["system-overview"] as const,
  gpus: ["gpus-info"] as const,
};

export const systemOverviewQueryOptions = (interval: number) =>
  queryOptions({
    queryKey: systemFactKeys.overview,
    queryFn: nativeCommands.getSystemOverview,
    refetchInterval: interval,
    ...polling,
  });

export const gpusInfoQueryOptions = (interval: number) =>
  queryOptions({
    queryKey: systemFactKeys.gpus,
    queryFn: async () => filterGpus(await nativeCommands.getGpusInfo()),
    refetchInterval: interval,
    ...polling,
  });

export const useSystemOverview = (interval = 1000) => useQuery(systemOverviewQueryOptions(interval));

export const useGpusInfo = (interval = 1000) => useQuery(gpusInfoQueryOptions(interval));
