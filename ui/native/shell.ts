// The shell's plug-in commands the page calls.
import { invoke, listen, UnlistenFn } from "./invoke";

export const mainWindow = {
  show: () => invoke<null>("plugin:window|show", { label: "main" }),
  hide: () => invoke<null>("plugin:window|hide", { label: "main" }),
  setFocus: () => invoke<null>("plugin:window|set_focus", { label: "main" }),
  close: () => invoke<null>("plugin:window|close", { label: "main" }),
  onCloseRequested: (handler: () => void): Promise<UnlistenFn> =>
    listen<null>("window://close-requested", handler),
};

export const getVersion = () => invoke<string>("plugin:app|version");
