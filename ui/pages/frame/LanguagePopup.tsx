import { useCallback, useEffect, useImperativeHandle, useState } from "react";
import { useTranslation } from "react-i18next";

import { appPopups } from "../../components/appPopups";
import { Modal } from "../../components/Modal";
import { languagePopupRef } from "../../components/popupRefs";
import { changeLanguage } from "../../i18n/i18n";
import { isSupportedLanguage, type LanguageCode, supportedLanguages } from "../../i18n/languages";
import { notify } from "../../state/notifications";

// The language chooser: clicking a row only moves the mark; OK applies it.
export function LanguagePopup() {
  const { t, i18n } = useTranslation();
  const [open, setOpen] = useState(false);
  const [marked, setMarked] = useState(i18n.language);

  useEffect(() => setMarked(i18n.language), [i18n.language]);
  useImperativeHandle(languagePopupRef, () => ({ open: () => setOpen(true), close: () => setOpen(false) }), []);
  const dismiss = useCallback(() => setOpen(false), []);
  // A table that cannot be read leaves the language as it was, and says so.
  const apply = (code: LanguageCode) =>
    changeLanguage(code).catch((error: unknown) => {
      console.error("error", error);
      setMarked(i18n.language);
      const language = supportedLanguages.find((l) => l.code === code)?.name ?? code;
      notify("error", t("language.label.language_could_not_be_loaded", { language }));
    });

  return (
    <Modal open={open} onDismiss={dismiss} label={t("language")} className="flex max-h-[80vh] w-[343px] flex-col">
      <div className="flex items-center justify-between px-5 pt-5 pb-3">
        <h2 className="text-base font-medium text-ink">{t("language")}</h2>
        <button type="button" aria-label="close" onClick={dismiss} className="text-xl leading-none text-ink-light hover:text-ink">
          ×
        </button>
      </div>
      <ul className="min-h-0 flex-1 overflow-y-auto px-3">
        {supportedLanguages.map((language) => {
          const active = language.code === marked;
          return (
            <li key={language.code}>
              <button
                type="button"
                data-code={language.code}
                onClick={() => setMarked(language.code)}
                className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left hover:bg-surface"
              >
                <span
                  className={`flex h-[18px] w-[18px] items-center justify-center rounded-full border ${
                    active ? "border-[#8D38FD]" : "border-ink-light/60"
                  }`}
                >
                  {active && <span className="h-2.5 w-2.5 rounded-full bg-[#8D38FD]" />}
                </span>
                <img src={`/assets/images/flags/${language.code}.svg`} alt="" className="h-8 w-8 rounded-full object-cover" />
                <span className={active ? "font-medium text-ink" : "text-ink-light"}>{language.name}</span>
              </button>
            </li>
          );
        })}
      </ul>
      <div className="p-5 pt-3">
        <button
          type="button"
          onClick={() => {
            if (isSupportedLanguage(marked)) void apply(marked);
            appPopups.closeLanguagePopup();
          }}
          className="w-full rounded-lg bg-primary py-2.5 text-sm font-medium text-white hover:opacity-90"
        >
          {t("language.button.ok")}
        </button>
      </div>
    </Modal>
  );
}
