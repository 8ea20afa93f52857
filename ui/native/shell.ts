// The shell's plug-in commands the page calls.
import { invoke, listen, UnlistenFn } from "./invoke";

export const mainWindow = {
  show: () => invoke<null>("plugin:window|show", { label: "main" }),
  hide: () => invoke<null>("plugin:window|hide", { label: "main" }),
  setFocus: () => invoke<null>("plugin:window|set_focus", { label: "main" }),
  close: () => invoke<null>("plugin:window|close", { label: "main" }),
  onCloseRequested: (handler: () => void): Promise<UnlistenFn> => listen<null>("window://close-requested", handler),
};

export const getVersion = () => invoke<string>("plugin:app|version");

// A handle on a native object (an image, a menu, a tray icon).
export type ResourceId = number;

export const app = {
  defaultWindowIcon: () => invoke<ResourceId | null>("plugin:app|default_window_icon"),
};

export const resources = {
  close: (rid: ResourceId) => invoke<null>("plugin:resources|close", { rid }),
};

export type MenuEntry = { id: string; text: string } | { item: "Separator" } | { item: "Quit"; text: string };

export const menu = {
  // `handler` names the app event that carries the id of a chosen entry.
  create: (items: MenuEntry[], handler: string) =>
    invoke<[ResourceId, string]>("plugin:menu|new", { kind: "Menu", handler, options: { items } }),
};

export interface TrayEvent {
  type: string;
  id: string;
  button?: "Left" | "Right" | "Middle";
  buttonState?: string;
}

export interface TrayOptions {
  id: string;
  icon: ResourceId;
  menu: ResourceId;
  title: string;
  tooltip: string;
  menuOnLeftClick: boolean;
}

export const tray = {
  // `handler` names the app event that carries the icon's events.
  create: (options: TrayOptions, handler: string) =>
    invoke<[ResourceId, string]>("plugin:tray|new", {
      handler,
      options: { ...options, menu: [options.menu, "Menu"] },
    }),
  getById: (id: string) => invoke<ResourceId | null>("plugin:tray|get_by_id", { id }),
  setMenu: (rid: ResourceId, menuRid: ResourceId) => invoke<null>("plugin:tray|set_menu", { rid, menu: [menuRid, "Menu"] }),
};

export const autostart = {
  isEnabled: () => invoke<boolean>("plugin:autostart|is_enabled"),
  enable: () => invoke<null>("plugin:autostart|enable"),
  disable: () => invoke<null>("plugin:autostart|disable"),
};

export const openUrl = (url: string) => invoke<null>("plugin:opener|open_url", { url });

export const processControl = {
  exit: (code: number) => invoke<null>("plugin:process|exit", { code }),
  restart: () => invoke<null>("plugin:process|restart"),
};

// The seven facts the shell places in the page before it loads, and the two
// it answers on request.
interface InjectedOsFacts {
  eol: string;
  os_type: string;
  platform: string;
  family: string;
  version: string;
  arch: string;
  exe_extension: string;
}

declare global {
  interface Window {
    __zeva_os?: InjectedOsFacts;
  }
}

export function osFacts(): InjectedOsFacts {
  const facts = window.__zeva_os;
  if (!facts) throw "The operating-system facts are not available";
  return facts;
}

export const os = {
  hostname: () => invoke<string>("plugin:os|hostname"),
  locale: () => invoke<string | null>("plugin:os|locale"),
};
