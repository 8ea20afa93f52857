import { describe, expect, it } from "vitest";

import { isSupportedLanguage, languageShortName, supportedLanguages } from "./languages";

describe("supportedLanguages", () => {
  it("lists 21 distinct codes, Indonesian first and Traditional Chinese last", () => {
    const codes = supportedLanguages.map((language) => language.code);
    expect(new Set(codes).size).toBe(21);
    expect(codes[0]).toBe("id-ID");
    expect(codes[2]).toBe("en-US");
    expect(codes[20]).toBe("zh-TW");
  });

  it.each([
    ["vi-VN", true],
    ["zh-TW", true],
    ["vi", false],
    ["en-GB", false],
    ["en-us", false],
    ["", false],
    [undefined, false],
  ])("isSupportedLanguage(%j) is %j", (code, expected) => {
    expect(isSupportedLanguage(code)).toBe(expected);
  });

  it.each([
    ["de-DE", "Deutsch"],
    ["zh-TW", "繁體中文"],
    ["vi-VN", "Tiếng Việt"],
    ["id-ID", "Bahasa Indonesia"],
    ["en-US", "English"],
    ["xx-XX", "English"],
  ])("languageShortName(%j) is %j", (code, expected) => {
    expect(languageShortName(code)).toBe(expected);
  });
});
