// The start-up sequence as the one query of its kind: it runs once per page
// load, is never refetched and never retried. Its data says whether the
// page was prepared.
import { queryOptions } from "@tanstack/react-query";

export const startupKeys = {
  prepare: ["prepareApp"] as const,
};

export const prepareAppQueryOptions = (prepare: () => Promise<boolean>) =>
  queryOptions({
    queryKey: startupKeys.prepare,
    queryFn: prepare,
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
    refetchOnMount: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
