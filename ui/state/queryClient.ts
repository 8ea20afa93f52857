// The page's one query cache. Its defaults are the library's own: three
// retries of a failed query after 1, 2 and 4 s (capped at 30 s), none for
// mutations, data stale at once, refetch on focus, reconnect and mount,
// entries kept 5 minutes after their last observer, queries paused while
// offline.
import { QueryClient } from "@tanstack/react-query";

export const queryClient = new QueryClient({
  defaultOptions: {
    queries: {
      retry: 3,
      retryDelay: (failures) => Math.min(1000 * 2 ** failures, 30000),
      staleTime: 0,
      gcTime: 5 * 60 * 1000,
      refetchOnWindowFocus: true,
      refetchOnReconnect: true,
      refetchOnMount: true,
      networkMode: "online",
    },
    mutations: { retry: 0, networkMode: "online" },
  },
});
