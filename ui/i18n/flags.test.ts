import { describe, expect, it } from "vitest";

import { supportedLanguages } from "./languages";

// The language list loads "/assets/images/flags/<code>.svg", served from public/.
const flags = import.meta.glob<string>("../public/assets/images/flags/*.svg", {
  eager: true,
  query: "?raw",
  import: "default",
});

describe("flags", () => {
  it("has one SVG per language and nothing else", () => {
    const files = Object.keys(flags).sort();
    const expected = supportedLanguages.map((language) => `../public/assets/images/flags/${language.code}.svg`).sort();
    expect(files).toEqual(expected);
  });

  it.each(supportedLanguages.map((language) => language.code))("%s is a plain SVG picture", (code) => {
    const svg = flags[`../public/assets/images/flags/${code}.svg`];
    expect(svg).toMatch(/^<svg[^>]*xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
    expect(svg).not.toMatch(/<script|<foreignObject|\son\w+=|javascript:|href="http/i);
  });
});
