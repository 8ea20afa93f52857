import { useTranslation } from "react-i18next";

// The sign-in screen.
export function LoginPage() {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center bg-white">
      <div className="flex flex-col items-center gap-4">
        <img src="/assets/logo-Bh5g7Y7M.png" alt="Zeva AI" className="h-20 w-20" />
        <h1 className="text-2xl font-medium text-ink">{t("login.label.welcome_to_zeva_ai")}</h1>
      </div>
    </div>
  );
}
