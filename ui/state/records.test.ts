import { describe, expect, it } from "vitest";

import { memberInfoSchema, remoteAppConfigSchema } from "./records";

const details = { fullName: "Demo Member", email: "demo@example.test", phone: "0123456789", avatar: "/a.png" };

describe("the member-info reply", () => {
  it.each<[string, unknown, unknown]>([
    ["with its details", { accountId: "acc-1", memberInfo: details }, { accountId: "acc-1", memberInfo: details }],
    ["a numeric account id reads as text", { accountId: 7, memberInfo: details }, { accountId: "7", memberInfo: details }],
    ["without details", { accountId: "acc-1" }, { accountId: "acc-1", memberInfo: undefined }],
    ["with null details", { accountId: "acc-1", memberInfo: null }, { accountId: "acc-1", memberInfo: undefined }],
    [
      "with details that are no object",
      { accountId: "acc-1", memberInfo: "none" },
      { accountId: "acc-1", memberInfo: undefined },
    ],
    [
      "absent, null and unreadable texts read as empty",
      { accountId: "acc-1", memberInfo: { fullName: null, phone: 123, avatar: { url: "x" } } },
      { accountId: "acc-1", memberInfo: { fullName: "", email: "", phone: "", avatar: "" } },
    ],
  ])("%s", (_, data, expected) => {
    expect(memberInfoSchema.parse(data)).toEqual(expected);
  });

  it.each<[string, unknown]>([
    ["no data", null],
    ["no account id", { memberInfo: details }],
    ["a null account id", { accountId: null, memberInfo: details }],
  ])("names no member with %s", (_, data) => {
    expect(memberInfoSchema.safeParse(data).success).toBe(false);
  });
});

const links = (base: string) => ({
  facebook: `${base}/facebook`,
  x: `${base}/x`,
  youtube: `${base}/youtube`,
  telegramGlobalChannel: `${base}/telegram`,
});

describe("the app-config reply", () => {
  it.each<[string, unknown, unknown]>([
    [
      "every link, and fields the page does not read kept",
      { aboutUsWebviewUrl: { tabAboutUs: "https://a/about" }, information: links("https://a"), supportEmail: "s@a" },
      { aboutUsWebviewUrl: { tabAboutUs: "https://a/about" }, information: links("https://a"), supportEmail: "s@a" },
    ],
    [
      "null links read as absent, the others stay",
      { information: { ...links("https://a"), x: null, youtube: null } },
      { information: { ...links("https://a"), x: undefined, youtube: undefined } },
    ],
    [
      "every link null",
      {
        aboutUsWebviewUrl: { tabAboutUs: null },
        information: { facebook: null, x: null, youtube: null, telegramGlobalChannel: null },
      },
      {
        aboutUsWebviewUrl: { tabAboutUs: undefined },
        information: { facebook: undefined, x: undefined, youtube: undefined, telegramGlobalChannel: undefined },
      },
    ],
    [
      "a link that is no text reads as absent",
      { information: { x: 42, youtube: ["y"] } },
      { information: { x: undefined, youtube: undefined } },
    ],
    [
      "null groups read as absent",
      { aboutUsWebviewUrl: null, information: null },
      { aboutUsWebviewUrl: undefined, information: undefined },
    ],
    [
      "groups that are no object read as absent",
      { aboutUsWebviewUrl: "x", information: 3 },
      { aboutUsWebviewUrl: undefined, information: undefined },
    ],
    ["no data is a configuration without links", null, {}],
    ["an empty configuration", {}, {}],
  ])("%s", (_, data, expected) => {
    expect(remoteAppConfigSchema.parse(data)).toEqual(expected);
  });
});
