import { describe, expect, it } from "vitest";

import { accountPageUrl, isBeta, isValidIdentifier, isValidPassword, loginLinkToken, loginRequestText } from "./loginRules";

describe("identifier validity", () => {
  it.each([
    ["a@b.c", true],
    ["demo@localnet.test", true],
    ["first.last@mail.example.org", true],
    ["a b@c.d", false],
    ["a@b", false],
    ["@b.c", false],
    ["a@.c", false],
    ["a@b.", false],
    ["a@@b.c", false],
    ["a@b.c ", false],
    ["", false],
  ])("e-mail %j is valid: %s", (text, valid) => {
    expect(isValidIdentifier("email", text)).toBe(valid);
  });

  it.each([
    ["0123456789", true],
    ["012345678", false],
    ["+0123456789", false],
    ["01234567890", false],
    ["012345678a", false],
    ["012 3456789", false],
    ["", false],
  ])("phone %j is valid: %s", (text, valid) => {
    expect(isValidIdentifier("phone", text)).toBe(valid);
  });

  it.each([
    ["12345", false],
    ["123456", true],
    ["      ", true],
    ["", false],
  ])("password %j is valid: %s", (text, valid) => {
    expect(isValidPassword(text)).toBe(valid);
  });
});

describe("sign-in body", () => {
  const base = { password: "pw", now: 1765000000123, requestId: "0b9e2c5e-7f7a-4f55-9d1c-3b8f2a1c9e77" };

  it.each([
    ["email", "a@b.c", "vi-VN"],
    ["phone", "0123456789", "en-US"],
    ["email", "x@y.z", "zh-TW"],
  ] as const)("%s with the page in %s", (kind, identifier, language) => {
    const text = loginRequestText({ ...base, kind, identifier, language });
    const body = JSON.parse(text) as Record<string, string>;
    expect(Object.keys(body)).toEqual(["password", "lang", "timeRequest", "request_id", kind]);
    expect(body).toEqual({
      password: "pw",
      lang: language,
      timeRequest: "1765000000123",
      request_id: base.requestId,
      [kind]: identifier,
    });
    expect(text).not.toMatch(/\s/);
    expect(text).not.toContain(kind === "email" ? "phone" : "email");
  });
});

describe("login links", () => {
  it.each([
    ["zeva-ai-desktop://login/callback?token=abc", "abc"],
    ["zeva-ai-desktop://login/callback?x=1&token=t%2B1", "t+1"],
    ["zeva-ai-desktop://login/callback?token=", null],
    ["zeva-ai-desktop://login/callback", null],
    ["zeva-ai-desktop://login/other?token=abc", null],
    ["zeva-ai-desktop://logout/callback?token=abc", null],
    ["https://login/callback?token=abc", null],
    ["not a url", null],
  ])("%s gives %j", (address, token) => {
    expect(loginLinkToken(address)).toBe(token);
  });
});

describe("other rules", () => {
  it.each([
    ["PRODUCTION", false],
    ["DEVELOPMENT", true],
    [undefined, true],
  ])("ENV %j is beta: %s", (env, beta) => {
    expect(isBeta(env)).toBe(beta);
  });

  it("joins the account pages with their empty parameters", () => {
    expect(accountPageUrl("https://acc.test", "/register")).toBe("https://acc.test/register?continue=&redirect_url=&ref=");
    expect(accountPageUrl("https://acc.test", "/password-reset/request")).toBe(
      "https://acc.test/password-reset/request?continue=&redirect_url=&ref=",
    );
  });
});
