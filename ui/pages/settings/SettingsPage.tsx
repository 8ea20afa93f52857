import { useTranslation } from "react-i18next";

import { FadingWrapper } from "../../components/FadingWrapper";

export function SettingsPage() {
  const { t } = useTranslation();
  return (
    <FadingWrapper className="p-6">
      <h1 className="text-lg font-medium text-ink">{t("settings")}</h1>
    </FadingWrapper>
  );
}
