// The computer panel's rows from the polled system facts: the overview every
// 2 s and the display adapters every second.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";

import { useGpusInfo, useSystemOverview } from "../../components/useSystemFacts";
import { computerRows, cpuRows } from "./computerRows";

export function useComputerRows() {
  const { t } = useTranslation();
  const overview = useSystemOverview(2000).data;
  const gpus = useGpusInfo(1000).data;
  const cpus = useMemo(() => cpuRows(overview?.cpu_info), [overview]);
  return useMemo(
    () =>
      computerRows(overview, cpus, gpus, {
        operatingSystem: t("computer.label.operating_system"),
        cpu: t("computer.label.cpu"),
        gpu: t("computer.label.gpu"),
        ram: t("computer.label.ram"),
        freeDisk: t("computer.label.free_disk_space"),
      }),
    [overview, cpus, gpus, t],
  );
}
