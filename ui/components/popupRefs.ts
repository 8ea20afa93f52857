// The handles the shared dialogs fill while they are mounted.
import { createRef } from "react";

import type { AskPopupOptions } from "./askPopupOptions";

export interface AskPopupHandle {
  ask: (options: AskPopupOptions) => Promise<string | undefined>;
}

export interface OpenCloseHandle {
  open: () => void;
  close: () => void;
}

export const askPopupRef = createRef<AskPopupHandle>();
export const languagePopupRef = createRef<OpenCloseHandle>();
export const profilePopupRef = createRef<OpenCloseHandle>();

// The update checker's forced check, filled while it is mounted.
export interface CheckUpdateHandle {
  check: (force: boolean) => void;
}
export const checkUpdateRef = createRef<CheckUpdateHandle>();
