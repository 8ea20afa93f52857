import { useTranslation } from "react-i18next";

import { FadingWrapper } from "../../components/FadingWrapper";
import { Switch } from "../../components/Switch";
import { useAutostart } from "../../components/useAutostart";
import { useAppStore } from "../../state/appStore";
import { Navbar } from "./Navbar";

// Start at sign-in and the device's identity.
export function SettingsPage() {
  const { t } = useTranslation();
  const { enabled, toggle } = useAutostart();
  const deviceId = useAppStore((state) => state.deviceInfo?.identifierForVendor);
  const label = t("settings.label.automatic_start_on_system_startup");
  return (
    <FadingWrapper className="flex h-full flex-col bg-[#0F0F11] text-white">
      <Navbar title={t("settings")} />
      <div className="flex flex-col gap-2 p-6">
        <div className="flex items-center justify-between gap-4 rounded-xl bg-white/5 px-5 py-4 text-sm">
          <span>{label}</span>
          {/* A light bed under the track keeps the switch visible when off on the dark ground. */}
          <span className="inline-flex rounded-full bg-white/25">
            <Switch checked={enabled} onChange={() => void toggle()} label={label} />
          </span>
        </div>
        <div className="flex items-center justify-between gap-4 rounded-xl bg-white/5 px-5 py-4 text-sm">
          <span>Device ID</span>
          <span data-testid="device-id" className="min-w-0 truncate font-mono text-xs text-white/60 select-text">
            {deviceId || "Unknown"}
          </span>
        </div>
      </div>
    </FadingWrapper>
  );
}
