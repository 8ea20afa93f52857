import { useMutation } from "@tanstack/react-query";
import { useCallback, useEffect, useImperativeHandle, useState } from "react";
import { useTranslation } from "react-i18next";

import { formatBalance } from "../../components/formatters";
import {
  CloseIcon,
  CoinIcon,
  FacebookMark,
  GlobeIcon,
  LogoutIcon,
  PowerIcon,
  RefreshCircleIcon,
  TelegramMark,
  UserIcon,
  XMark,
  YoutubeMark,
} from "../../components/icons";
import { Modal } from "../../components/Modal";
import { Switch } from "../../components/Switch";
import { useAutostart } from "../../components/useAutostart";
import { languageShortName } from "../../i18n/languages";
import { dropWaitingJobs } from "../../jobs/JobConsumer";
import { nativeCommands } from "../../native/commands";
import { getVersion, openUrl } from "../../native/shell";
import { useAppStore } from "../../state/appStore";
import { secureStore } from "../../state/secureStore";
import { appPopups } from "../../components/appPopups";
import { Avatar } from "../frame/Avatar";
import { checkUpdateRef, profilePopupRef } from "../../components/popupRefs";
import { ProfileMenuItem } from "./ProfileMenuItem";
import { signOut } from "./signOut";

// Start at sign-in that cannot be read or switched shows no message here.
const logFailure = (error: unknown) => console.error("error", error);

export const useLogout = () => useMutation({ mutationFn: () => nativeCommands.logoutAccount() });

// The follow-us links the app configuration may carry.
type FollowKey = "facebook" | "x" | "youtube" | "telegramGlobalChannel";

const followUs: { key: FollowKey; label: string; Mark: typeof FacebookMark }[] = [
  { key: "facebook", label: "Facebook", Mark: FacebookMark },
  { key: "x", label: "X", Mark: XMark },
  { key: "youtube", label: "YouTube", Mark: YoutubeMark },
  { key: "telegramGlobalChannel", label: "Telegram", Mark: TelegramMark },
];

// The signed-in member's panel: balance, account and application actions,
// follow-us links and the device id.
export function ProfilePopup() {
  const { t, i18n } = useTranslation();
  const [open, setOpen] = useState(false);
  const [version, setVersion] = useState("");
  const member = useAppStore((state) => state.memberInfo?.memberInfo);
  const balance = useAppStore((state) => state.memberBalance);
  const information = useAppStore((state) => state.appConfig?.information);
  const deviceId = useAppStore((state) => state.deviceInfo?.identifierForVendor);
  const { enabled: autostartOn, toggle: toggleAutostart } = useAutostart(logFailure);
  const logout = useLogout();

  useImperativeHandle(profilePopupRef, () => ({ open: () => setOpen(true), close: () => setOpen(false) }), []);
  const close = useCallback(() => setOpen(false), []);

  useEffect(() => {
    getVersion()
      .then(setVersion)
      .catch((e) => console.error("error", e));
  }, []);

  const askSignOut = () =>
    signOut({
      confirm: () =>
        appPopups.openAskPopup({
          title: t("login.label.logout_confirm_title"),
          message: t("login.label.logout_confirm_message"),
          containerClassName: "max-w-[327px] p-6 text-ink",
          contentClassName: "text-sm",
          buttonsInColumn: true,
          buttons: [
            {
              id: "cancel",
              label: t("login.label.logout_confirm_cancel"),
              className: "rounded-full border border-white/20 text-ink bg-surface",
            },
            { id: "confirm", label: t("login.label.logout_confirm_logout"), className: "rounded-full bg-primary text-white" },
          ],
        }),
      logout: () => logout.mutateAsync(),
      deleteStoredToken: () => secureStore.deleteRecord("accessToken"),
      clearJobs: dropWaitingJobs,
      clearStore: () => useAppStore.getState().clearStore(),
    });

  return (
    <Modal
      open={open}
      onDismiss={close}
      label={t("profile.label.settings")}
      className="max-h-[90vh] w-[375px] overflow-y-auto rounded-lg! [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
    >
      <div data-testid="profile-popup" className="flex flex-col pb-5">
        <header className="flex items-center justify-between px-5 pt-5 pb-3">
          <h2 className="text-base font-medium text-ink">{t("profile.label.settings")}</h2>
          <button type="button" aria-label="close" onClick={close} className="text-ink-light hover:text-ink">
            <CloseIcon width={24} height={24} />
          </button>
        </header>
        {member && (
          <div className="flex items-center gap-3 px-5 py-2">
            <Avatar src={member.avatar} alt={member.fullName} className="h-10 w-10 rounded-full object-cover" />
            <div className="min-w-0">
              <p data-testid="profile-name" className="truncate text-sm font-medium text-ink">
                {member.fullName}
              </p>
              <p data-testid="profile-contact" className="truncate text-xs text-ink-light">
                {member.email || member.phone}
              </p>
            </div>
          </div>
        )}
        <div
          className="mx-5 mt-3 rounded-2xl bg-cover bg-center px-5 py-4"
          style={{ backgroundImage: "url(/assets/images/background/background-profile-balance.png)" }}
        >
          <p className="text-xs text-black/60">{t("profile.label.my_current_balance")}</p>
          <p className="mt-1 flex items-center gap-1.5 text-lg font-semibold text-ink">
            <span data-testid="profile-balance">{formatBalance(balance)}</span>
            <CoinIcon size={20} />
          </p>
        </div>
        <div className="mx-5 mt-4 overflow-hidden rounded-xl border border-black/5">
          <ProfileMenuItem label={t("profile.label.my_account")} icon={<UserIcon />} />
          <ProfileMenuItem
            testId="profile-language"
            label={t("language")}
            icon={<GlobeIcon />}
            rightItem={<span className="text-sm text-primary">{languageShortName(i18n.language)}</span>}
            onClick={() => {
              appPopups.closeProfilePopup();
              appPopups.openLanguagePopup();
            }}
          />
        </div>
        <div className="mx-5 mt-3 overflow-hidden rounded-xl border border-black/5">
          <ProfileMenuItem
            testId="profile-version"
            label={t("profile.label.version_number", { version })}
            icon={<img src="/assets/version-Cs6vtcLy.svg" alt="" className="h-6 w-6" />}
          />
          <ProfileMenuItem
            testId="profile-check-update"
            label={t("profile.label.check_for_update")}
            icon={<RefreshCircleIcon />}
            onClick={() => {
              appPopups.closeProfilePopup();
              checkUpdateRef.current?.check(true);
            }}
          />
          <ProfileMenuItem
            testId="profile-autostart"
            label={t("settings.label.automatic_start_on_system_startup")}
            icon={<PowerIcon />}
            rightItem={<Switch checked={autostartOn} onChange={() => void toggleAutostart()} label="autostart" />}
          />
          <ProfileMenuItem
            testId="profile-logout"
            label={t("profile.label.logout")}
            icon={<LogoutIcon className="text-[#E5484D]" />}
            onClick={() => void askSignOut()}
          />
        </div>
        <footer className="mt-5 flex flex-col items-center gap-2">
          <p className="text-xs text-ink-light">{t("profile.label.follow_us")}</p>
          <div className="flex gap-4">
            {followUs.map(({ key, label, Mark }) => (
              <button
                key={key}
                type="button"
                aria-label={label}
                onClick={() => {
                  const address = information?.[key];
                  if (address) openUrl(address).catch((e) => console.error("error", e));
                }}
                className="text-ink/70 transition-colors hover:text-primary"
              >
                <Mark width={24} height={24} />
              </button>
            ))}
          </div>
          <p data-testid="profile-device-id" className="mt-1 text-[10px] text-ink-light">
            {deviceId}
          </p>
        </footer>
      </div>
    </Modal>
  );
}
