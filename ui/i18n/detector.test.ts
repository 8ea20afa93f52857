import { afterEach, describe, expect, it, vi } from "vitest";

import { customLanguageDetector, languageStorageKey } from "./detector";

afterEach(() => {
  window.localStorage.clear();
  vi.restoreAllMocks();
});

function prefer(languages: string[]) {
  vi.spyOn(window.navigator, "languages", "get").mockReturnValue(languages);
}

describe("customLanguageDetector", () => {
  it.each([
    { stored: "fr-FR", preferred: ["vi-VN"], chosen: "fr-FR" },
    { stored: "xx", preferred: ["vi-VN"], chosen: "en-US" },
    { stored: "vi", preferred: ["vi-VN"], chosen: "en-US" },
    { stored: "", preferred: ["vi-VN"], chosen: "en-US" },
    { stored: null, preferred: ["vi-VN", "de-DE"], chosen: "vi-VN" },
    { stored: null, preferred: ["vi"], chosen: "en-US" },
    { stored: null, preferred: ["en-GB", "de-DE"], chosen: "en-US" },
    { stored: null, preferred: [], chosen: "en-US" },
  ])("stored $stored, web view $preferred: $chosen", ({ stored, preferred, chosen }) => {
    if (stored !== null) window.localStorage.setItem(languageStorageKey, stored);
    prefer(preferred);
    expect(customLanguageDetector.detect()).toBe(chosen);
    expect(window.localStorage.getItem(languageStorageKey)).toBe(chosen);
  });

  it("is a language detector that stores a change", () => {
    expect(customLanguageDetector.type).toBe("languageDetector");
    customLanguageDetector.cacheUserLanguage("ja-JP");
    expect(window.localStorage.getItem(languageStorageKey)).toBe("ja-JP");
  });

  it("still chooses when the storage refuses access", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    prefer(["de-DE"]);
    expect(customLanguageDetector.detect()).toBe("de-DE");
  });
});
