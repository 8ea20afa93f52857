// The tray icon "main" with its menu, built again whenever the menu texts
// change.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";

import { checkUpdateRef } from "../../components/popupRefs";
import { listen, type UnlistenFn } from "../../native/invoke";
import { app, mainWindow, menu, resources, tray, type TrayEvent } from "../../native/shell";

const menuEvent = "tray-menu://main";
const trayEvent = "tray-icon://main";

async function showAndFocus() {
  await mainWindow.show();
  await mainWindow.setFocus();
}

function onMenuEntry(id: string) {
  if (id === "show_window") {
    void showAndFocus();
  } else if (id === "check_for_updates") {
    void mainWindow.show();
    void mainWindow.setFocus();
    checkUpdateRef.current?.check(true);
  }
}

function onTrayEvent(event: TrayEvent) {
  if (!event.button) return;
  if (event.button === "Left") void showAndFocus();
  else console.log("tray event", event);
}

export function useSystemTray() {
  const { t, i18n } = useTranslation();

  useEffect(() => {
    let cancelled = false;
    let created: number | null = null;
    const listeners: Promise<UnlistenFn>[] = [];

    const build = async () => {
      const [menuRid] = await menu.create(
        [
          { id: "show_window", text: t("tray.label.show_window") },
          { id: "check_for_updates", text: t("tray.label.check_for_updates") },
          { item: "Separator" },
          { item: "Quit", text: t("tray.label.quit") },
        ],
        menuEvent,
      );
      // The tray icon keeps the menu and the image it shows, so the page's
      // handles on them are closed once it is made (or not made): every
      // rebuild would leave two more behind otherwise.
      const handles = [menuRid];
      try {
        const icon = await app.defaultWindowIcon();
        if (icon !== null) handles.push(icon);
        if (icon === null || cancelled) return;
        try {
          const old = await tray.getById("main");
          if (old !== null) await resources.close(old);
        } catch (e) {
          console.error("error", e);
        }
        if (cancelled) return;
        listeners.push(listen<string>(menuEvent, onMenuEntry), listen<TrayEvent>(trayEvent, onTrayEvent));
        const [rid] = await tray.create(
          { id: "main", icon, menu: menuRid, title: "Zeva AI", tooltip: "Zeva AI", menuOnLeftClick: false },
          trayEvent,
        );
        if (cancelled) {
          void resources.close(rid);
          return;
        }
        created = rid;
        await tray.setMenu(rid, menuRid);
      } finally {
        for (const handle of handles) void resources.close(handle);
      }
    };
    void build();

    return () => {
      cancelled = true;
      if (created !== null) void resources.close(created);
      for (const listener of listeners) void listener.then((unlisten) => unlisten());
    };
    // Rebuilt on every change of language.
  }, [t, i18n.language]);
}
