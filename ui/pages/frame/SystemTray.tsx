import { useSystemTray } from "./useSystemTray";

export function SystemTray() {
  useSystemTray();
  return null;
}
