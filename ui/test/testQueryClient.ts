// A fresh query cache for one test: nothing is retried, so a failure shows
// at once.
import { QueryClient } from "@tanstack/react-query";

export const testQueryClient = () =>
  new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
