import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";

import { appPopups } from "../../components/appPopups";
import { ChevronDownIcon, CoinIcon, GlobeIcon } from "../../components/icons";
import { supportedLanguages } from "../../i18n/languages";
import { openUrl } from "../../native/shell";
import { useAppStore } from "../../state/appStore";
import { AccountLogin } from "./AccountLogin";
import { useLoginLinkQuestion } from "./LoginLinkQuestion";
import { type LoginType, LoginTypeIcon } from "./LoginTypeIcon";
import { QRLogin } from "./QRLogin";
import { useHandleReceiveToken } from "./useHandleReceiveToken";
import { useLoginLinks } from "./useLoginLinks";

export const loginBackground = "/assets/images/background/background-login-page.png";

// The page a signed-out user sees: sign-in by QR code or account, and by a
// login link while it shows.
export function LoginPage() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const [mode, setMode] = useState<LoginType>("account");
  const memberInfo = useAppStore((state) => state.memberInfo);
  const aboutUs = useAppStore((state) => state.appConfig?.aboutUsWebviewUrl?.tabAboutUs);
  const { confirm, question } = useLoginLinkQuestion();
  const linkHandOver = useHandleReceiveToken(confirm);
  useLoginLinks((token) => linkHandOver.mutate({ accessToken: token }));

  useEffect(() => {
    if (memberInfo) void navigate("/main/train-ai", { replace: true });
  }, [memberInfo, navigate]);

  // The job page's scripts load while the user signs in, so that signing
  // in does not wait for them.
  useEffect(() => {
    void import("../main/MainPageLayout").catch((e) => console.error("error", e));
    void import("../train/TrainAIPage").catch((e) => console.error("error", e));
  }, []);

  const language = supportedLanguages.find((entry) => entry.code === i18n.language)?.name ?? t("language");
  const otherMode = mode === "qr" ? t("login.label.login_with_account") : t("login.label.login_with_qr_code");

  return (
    <div
      data-testid="login-page"
      data-mode={mode}
      className="flex h-full flex-col bg-cover bg-center px-16 pt-12 pb-6"
      style={{ backgroundImage: `url(${loginBackground})` }}
    >
      <div className="grid min-h-0 flex-1 grid-cols-2 gap-12">
        <section className="flex flex-col justify-center">
          <img
            src="/assets/logo-Bh5g7Y7M.png"
            alt="Zeva AI"
            className="mb-8 h-14 w-14 drop-shadow-[0_8px_18px_rgba(141,56,253,0.35)]"
          />
          <h1 className="max-w-[400px] text-[32px] leading-[1.25] font-bold text-ink">
            {t("login.label.ai_edge_computing_sharing_economy")}
          </h1>
          <div className="mt-5 flex items-center gap-3 text-[28px] font-medium">
            <span className="flex items-center gap-2 rounded-full border border-primary/30 bg-white/70 py-1 pr-2 pl-5 text-ink shadow-sm">
              {t("login.label.train")}
              <CoinIcon size={36} />
            </span>
            <span className="bg-gradient-to-r from-[#3B82F6] to-primary bg-clip-text text-transparent">
              {t("login.label.to_earn")}
            </span>
          </div>
          <p className="mt-5 max-w-[360px] text-sm leading-6 text-ink/60">
            {t("login.label.join_the_global_edge_computing_system_to_earn_more_zeva_now")}
          </p>
        </section>
        <section className="flex min-h-0 items-end justify-end">
          <div className="relative h-full max-h-[520px] w-full max-w-[320px]">
            <div className="h-full rounded-2xl bg-gradient-to-br from-white via-white/40 to-primary/30 p-px shadow-[0_24px_60px_rgba(76,29,149,0.18)]">
              <div
                data-testid="login-card"
                className="relative h-full overflow-hidden rounded-2xl bg-white/65 px-7 py-8 backdrop-blur-xl"
              >
                {mode === "qr" ? <QRLogin /> : <AccountLogin />}
                <LoginTypeIcon loginType={mode} label={otherMode} onClick={() => setMode(mode === "qr" ? "account" : "qr")} />
              </div>
            </div>
            <span
              data-testid="login-type-badge"
              className="pointer-events-none absolute -top-3 right-[70px] rounded-full bg-primary px-3 py-1 text-[11px] font-medium whitespace-nowrap text-white shadow-[0_6px_14px_rgba(141,56,253,0.35)]"
            >
              {otherMode}
            </span>
          </div>
        </section>
      </div>
      <footer className="mt-6 flex items-center justify-between text-sm text-ink/70">
        <button
          type="button"
          data-testid="language-button"
          onClick={appPopups.openLanguagePopup}
          className="flex items-center gap-2 rounded-full bg-white/60 px-3 py-1.5 hover:bg-white"
        >
          <GlobeIcon width={18} height={18} />
          <span>{language}</span>
          <ChevronDownIcon width={16} height={16} />
        </button>
        <button
          type="button"
          onClick={() => {
            if (aboutUs) openUrl(aboutUs).catch((e) => console.error("error", e));
          }}
          className="hover:text-primary"
        >
          {t("login.label.about_us")}
        </button>
      </footer>
      {question}
    </div>
  );
}
