import type { LanguageDetectorModule } from "i18next";

import { defaultLanguage, isSupportedLanguage, type LanguageCode } from "./languages";

export const languageStorageKey = "i18nextLng";

// The start-up rule: a stored supported code wins; with nothing stored, the
// web view's first preferred language if it is supported; otherwise en-US.
// A stored value that is not supported gives en-US even when the web view
// prefers a supported language.
function chooseStartLanguage(stored: string | null, preferred: readonly string[]): LanguageCode {
  if (stored !== null) return isSupportedLanguage(stored) ? stored : defaultLanguage;
  const first = preferred[0];
  return isSupportedLanguage(first) ? first : defaultLanguage;
}

function readStoredLanguage(): string | null {
  try {
    return window.localStorage.getItem(languageStorageKey);
  } catch {
    return null;
  }
}

function storeLanguage(code: string): void {
  try {
    window.localStorage.setItem(languageStorageKey, code);
  } catch {
    // Storage refused (quota or policy): the choice lasts for this page only.
  }
}

export class CustomLanguageDetector implements LanguageDetectorModule {
  readonly type = "languageDetector" as const;

  detect(): LanguageCode {
    const code = chooseStartLanguage(readStoredLanguage(), window.navigator.languages ?? []);
    storeLanguage(code);
    return code;
  }

  cacheUserLanguage(code: string): void {
    storeLanguage(code);
  }
}

export const customLanguageDetector = new CustomLanguageDetector();
