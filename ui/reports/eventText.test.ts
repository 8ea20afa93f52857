import { describe, expect, it } from "vitest";

import { REDACTED_EMAIL, eventText, titleCase } from "./eventText";

describe("event texts", () => {
  it.each([
    ["User is still active", "User Is Still Active"],
    ["user engagement", "User Engagement"],
    ["Model Manager", "Model Manager"],
    ["install model", "Install Model"],
    ["the state of the art", "The State of the Art"],
    ["speed vs accuracy via the tour", "Speed vs Accuracy via the Tour"],
    ["a model to run", "A Model to Run"],
    ["what it runs on", "What It Runs On"],
    ["stable diffusion XL in iPhone", "Stable Diffusion XL in iPhone"],
    ["llama-3 8b", "Llama-3 8b"],
    ["  spaced   words ", "Spaced   Words"],
    ["", ""],
  ])("title case of %j is %j", (text, expected) => {
    expect(titleCase(text)).toBe(expected);
  });

  it.each([
    ["someone@example.com", REDACTED_EMAIL],
    ["Model by a@b", REDACTED_EMAIL],
    ["plain model", "Plain Model"],
  ])("%j is sent as %j", (text, expected) => {
    expect(eventText(text)).toBe(expected);
  });
});
