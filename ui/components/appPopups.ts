// The only way other parts open the shared dialogs. Each opener does
// nothing while its dialog is not mounted.
import type { AskPopupOptions } from "./askPopupOptions";
import { askPopupRef, languagePopupRef, profilePopupRef } from "./popupRefs";

export const appPopups = {
  openProfilePopup: () => profilePopupRef.current?.open(),
  closeProfilePopup: () => profilePopupRef.current?.close(),
  openLanguagePopup: () => languagePopupRef.current?.open(),
  closeLanguagePopup: () => languagePopupRef.current?.close(),
  // Settles with the pressed button's id; a dismissed question never
  // settles, and an unmounted dialog answers at once with no id.
  openAskPopup: (options: AskPopupOptions): Promise<string | undefined> =>
    askPopupRef.current ? askPopupRef.current.ask(options) : Promise.resolve(undefined),
};
