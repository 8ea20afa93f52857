import { describe, expect, it } from "vitest";

import { readLoginQr } from "./loginQr";

describe("the get-qr reply", () => {
  it.each<[string, unknown, string | undefined]>([
    ["a code", { deviceQRCode: "abc", expiresInSeconds: 39 }, "abc"],
    ["no code", {}, undefined],
    ["a null code", { deviceQRCode: null }, undefined],
    ["a code that is no text", { deviceQRCode: 1234 }, undefined],
    ["no data", null, undefined],
  ])("%s", (_, data, code) => {
    expect(readLoginQr(data).deviceQRCode).toBe(code);
  });
});
