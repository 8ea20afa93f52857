// Answers the main window's close request with a question: exit, hide to
// the tray, or stay.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";

import { appPopups } from "../../components/appPopups";
import { mainWindow, processControl } from "../../native/shell";

export function useCloseQuestion() {
  const { t, i18n } = useTranslation();

  useEffect(() => {
    const ask = async () => {
      await mainWindow.setFocus();
      const answer = await appPopups.openAskPopup({
        title: t("window.label.exit_application"),
        message: t("window.label.exit_application_message"),
        buttons: [
          { id: "close", label: t("window.label.exit_completely"), className: "bg-[#F23645] text-white" },
          { id: "hide", label: t("window.label.hide_to_tray"), className: "bg-[#1DB86A] text-white" },
          { id: "cancel", label: t("window.label.cancel"), className: "bg-surface text-ink" },
        ],
      });
      if (answer === "close") await processControl.exit(0);
      else if (answer === "hide") await mainWindow.hide();
    };
    const listening = mainWindow.onCloseRequested(() => void ask());
    return () => {
      void listening.then((unlisten) => unlisten());
    };
    // Registered again on a change of language, so the question is asked in
    // the current one.
  }, [t, i18n.language]);
}
