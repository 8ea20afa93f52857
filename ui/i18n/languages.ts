// The languages the page offers, in the order the language list shows them.
// Each name is the language's own name, followed by its English name in
// parentheses except for "Bahasa Indonesia" and "English".
export const supportedLanguages = [
  { code: "id-ID", name: "Bahasa Indonesia" },
  { code: "de-DE", name: "Deutsch (German)" },
  { code: "en-US", name: "English" },
  { code: "es-ES", name: "Español (Spanish)" },
  { code: "fr-FR", name: "Français (French)" },
  { code: "it-IT", name: "Italiano (Italian)" },
  { code: "nl-NL", name: "Nederlands (Dutch)" },
  { code: "pl-PL", name: "Polski (Polish)" },
  { code: "pt-PT", name: "Português (Portuguese)" },
  { code: "sv-SE", name: "Svenska (Swedish)" },
  { code: "vi-VN", name: "Tiếng Việt (Vietnamese)" },
  { code: "tr-TR", name: "Türkçe (Turkish)" },
  { code: "el-GR", name: "Ελληνικά (Greek)" },
  { code: "ru-RU", name: "Русский (Russian)" },
  { code: "ar-SA", name: "العربية (Arabic)" },
  { code: "hi-IN", name: "हिन्दी (Hindi)" },
  { code: "th-TH", name: "ไทย (Thai)" },
  { code: "ko-KR", name: "한국어 (Korean)" },
  { code: "ja-JP", name: "日本語 (Japanese)" },
  { code: "zh-CN", name: "简体中文 (Simplified Chinese)" },
  { code: "zh-TW", name: "繁體中文 (Traditional Chinese)" },
] as const;

export type LanguageCode = (typeof supportedLanguages)[number]["code"];

export const defaultLanguage: LanguageCode = "en-US";

// Codes compare as they stand: "vi" or "en-GB" are not among them.
export function isSupportedLanguage(code: unknown): code is LanguageCode {
  return supportedLanguages.some((language) => language.code === code);
}

// The name without its part in parentheses ("Deutsch (German)" gives
// "Deutsch"); "English" for a code the page does not offer.
export function languageShortName(code: string): string {
  const language = supportedLanguages.find((entry) => entry.code === code);
  if (!language) return "English";
  return language.name.replace(/\s*\([^)]*\)/, "");
}
