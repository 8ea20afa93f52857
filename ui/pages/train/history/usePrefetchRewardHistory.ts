import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";

import { trainingHistoryQueryOptions } from "../../../api/trainingHistory";
import { afterFirstPaint } from "../../startup/afterFirstPaint";

// The reward history is asked for once the train page has painted, unless
// the cache holds one: the dialog's first opening then shows a record at
// once, and every opening still fetches it again behind what it shows.
export function usePrefetchRewardHistory() {
  const queryClient = useQueryClient();
  useEffect(() => {
    afterFirstPaint(() => void queryClient.prefetchQuery({ ...trainingHistoryQueryOptions(), staleTime: Infinity }));
  }, [queryClient]);
}
