import i18next, { type Resource } from "i18next";
import { initReactI18next } from "react-i18next";

import { customLanguageDetector } from "./detector";
import { defaultLanguage, isSupportedLanguage, supportedLanguages, type LanguageCode } from "./languages";

type Table = Resource[string][string];

// Each language's table is a script of its own, fetched from the page's own
// assets when the language is first used: start-up reads only the table of
// the language it starts in.
const tables = import.meta.glob<Table>("./locales/*.json", { import: "default" });

async function loadTable(code: LanguageCode): Promise<void> {
  if (i18next.hasResourceBundle(code, "translation")) return;
  const table = await tables[`./locales/${code}.json`]();
  i18next.addResourceBundle(code, "translation", table);
}

export const i18n = i18next;

void i18n
  .use(initReactI18next)
  .use(customLanguageDetector)
  .init({
    resources: {},
    partialBundledLanguages: true,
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

// Settles once the table of the language the page starts in is loaded; the
// fallback table follows without holding up the first screen.
// When the table cannot be read the page falls back to English, and if
// that fails too it shows the keys: the page starts either way.
export const i18nReady: Promise<void> = loadTable(isSupportedLanguage(i18n.language) ? i18n.language : defaultLanguage)
  .then(() => {
    void loadTable(defaultLanguage).catch((e) => console.error("error", e));
  })
  .catch(async (e) => {
    console.error("error", e);
    await loadTable(defaultLanguage).catch((again) => console.error("error", again));
  });

// Switches every text to the language and stores the code under "i18nextLng".
export async function changeLanguage(code: LanguageCode): Promise<void> {
  await Promise.all([loadTable(code), loadTable(defaultLanguage)]);
  await i18n.changeLanguage(code);
}

// The code of the language in use; en-US before any is set.
export function currentLanguage(): string {
  return i18n.language || defaultLanguage;
}
