import i18next, { type Resource } from "i18next";
import { initReactI18next } from "react-i18next";

import { customLanguageDetector } from "./detector";
import {
  defaultLanguage,
  isSupportedLanguage,
  supportedLanguages,
  type LanguageCode,
} from "./languages";
import idID from "./locales/id-ID.json";
import deDE from "./locales/de-DE.json";
import enUS from "./locales/en-US.json";
import esES from "./locales/es-ES.json";
import frFR from "./locales/fr-FR.json";
import itIT from "./locales/it-IT.json";
import nlNL from "./locales/nl-NL.json";
import plPL from "./locales/pl-PL.json";
import ptPT from "./locales/pt-PT.json";
import svSE from "./locales/sv-SE.json";
import viVN from "./locales/vi-VN.json";
import trTR from "./locales/tr-TR.json";
import elGR from "./locales/el-GR.json";
import ruRU from "./locales/ru-RU.json";
import arSA from "./locales/ar-SA.json";
import hiIN from "./locales/hi-IN.json";
import thTH from "./locales/th-TH.json";
import koKR from "./locales/ko-KR.json";
import jaJP from "./locales/ja-JP.json";
import zhCN from "./locales/zh-CN.json";
import zhTW from "./locales/zh-TW.json";

// Every table is part of the page: start-up and a change of language load
// nothing, and every lookup is a synchronous map access.
const resources = {
  "id-ID": { translation: idID },
  "de-DE": { translation: deDE },
  "en-US": { translation: enUS },
  "es-ES": { translation: esES },
  "fr-FR": { translation: frFR },
  "it-IT": { translation: itIT },
  "nl-NL": { translation: nlNL },
  "pl-PL": { translation: plPL },
  "pt-PT": { translation: ptPT },
  "sv-SE": { translation: svSE },
  "vi-VN": { translation: viVN },
  "tr-TR": { translation: trTR },
  "el-GR": { translation: elGR },
  "ru-RU": { translation: ruRU },
  "ar-SA": { translation: arSA },
  "hi-IN": { translation: hiIN },
  "th-TH": { translation: thTH },
  "ko-KR": { translation: koKR },
  "ja-JP": { translation: jaJP },
  "zh-CN": { translation: zhCN },
  "zh-TW": { translation: zhTW },
} satisfies Record<LanguageCode, Resource[string]>;

export const i18n = i18next;

i18n
  .use(initReactI18next)
  .use(customLanguageDetector)
  .init({
    resources,
    initAsync: false,
    fallbackLng: defaultLanguage,
    supportedLngs: supportedLanguages.map((language) => language.code),
    nonExplicitSupportedLngs: false,
    load: "currentOnly",
    defaultNS: "translation",
    ns: ["translation"],
    // Keys are flat: the dots and colons are part of the name.
    keySeparator: false,
    nsSeparator: false,
    // Screens render text, not markup: values go in unchanged.
    interpolation: { escapeValue: false },
    returnNull: false,
  });

console.log("i18n.language", i18n.language);
if (!isSupportedLanguage(i18n.language)) {
  void i18n.changeLanguage(defaultLanguage);
  console.log("Language changed to en-US");
}

// Switches every text to the language and stores the code under "i18nextLng".
export async function changeLanguage(code: LanguageCode): Promise<void> {
  await i18n.changeLanguage(code);
}

// The code of the language in use; en-US before any is set.
export function currentLanguage(): string {
  return i18n.language || defaultLanguage;
}
