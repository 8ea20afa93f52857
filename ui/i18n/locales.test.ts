import { describe, expect, it } from "vitest";

import { supportedLanguages } from "./languages";

const tables = import.meta.glob<Record<string, unknown>>("./locales/*.json", {
  eager: true,
  import: "default",
});

function tableOf(code: string): Record<string, unknown> {
  return tables[`./locales/${code}.json`];
}

function count(text: string, word: string): number {
  return text.split(word).length - 1;
}

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{\{\s*([^}\s]+)\s*\}\}/g)].map((match) => match[1]).sort();
}

const english = tableOf("en-US") as Record<string, string>;
const translated = supportedLanguages
  .map((language) => language.code)
  .filter((code) => code !== "en-US" && Object.keys(tableOf(code) ?? {}).length > 0);

describe("text tables", () => {
  it("has one file per language and nothing else", () => {
    const files = Object.keys(tables).sort();
    const expected = supportedLanguages.map((language) => `./locales/${language.code}.json`).sort();
    expect(files).toEqual(expected);
  });

  it("holds the 191 English texts", () => {
    expect(Object.keys(english)).toHaveLength(191);
    for (const [key, text] of Object.entries(english)) {
      expect(typeof text === "string" && text.trim().length > 0, key).toBe(true);
    }
    expect(english["tour.label.welcome_to_zeva_ai_pc_description"].split("\n")).toHaveLength(4);
  });

  it.each(translated)("%s has exactly the English keys, placeholders, lines and names", (code) => {
    const table = tableOf(code);
    expect(Object.keys(table).sort()).toEqual(Object.keys(english).sort());
    for (const [key, englishText] of Object.entries(english)) {
      const text = table[key];
      expect(typeof text === "string" && text.trim().length > 0, `${code} ${key}`).toBe(true);
      expect(placeholders(text as string), `${code} ${key}`).toEqual(placeholders(englishText));
      expect((text as string).split("\n").length, `${code} ${key}`).toBe(englishText.split("\n").length);
      for (const name of ["Zeva AI", "ZEVA"]) {
        expect(count(text as string, name), `${code} ${key} ${name}`).toBe(count(englishText, name));
      }
    }
  });
});
