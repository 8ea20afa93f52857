import { useTranslation } from "react-i18next";

import { ComputerInfoItem } from "./ComputerInfoItem";
import { useComputerRows } from "./useComputerRows";

// The live panel of this computer's hardware.
export function ComputerInfo() {
  const { t } = useTranslation();
  const rows = useComputerRows();
  return (
    <section data-testid="computer-info" className="rounded-xl bg-white p-4 shadow-sm">
      <h2 className="mb-3 text-[11px] font-medium tracking-wide text-ink uppercase">
        {t("computer.label.computer_information")}
      </h2>
      <div className="flex flex-col gap-2">
        {rows.map((row) => (
          <ComputerInfoItem key={row.key} title={row.title} value={row.value} extraInfo={row.extraInfo} />
        ))}
      </div>
    </section>
  );
}
