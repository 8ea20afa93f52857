import { useMemo } from "react";

import { useGpusInfo, useSystemOverview } from "../components/useSystemFacts";
import type { ModelRecord } from "./modelRecord";
import { checkRequirements, type RequirementCheck } from "./requirements";

// The requirement check of a model against the system facts, read every
// second while shown.
export function useModelRequirementsCheck(model: ModelRecord | undefined): RequirementCheck {
  const { data: overview } = useSystemOverview();
  const { data: gpus } = useGpusInfo();
  return useMemo(() => checkRequirements(model, overview, gpus), [model, overview, gpus]);
}
