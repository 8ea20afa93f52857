import { describe, expect, it } from "vitest";

import { FILTERED, scrubSecrets } from "./secretScrubber";

const token = "eyJhbGciOiJIUzI1NiJ9.member.sig";
const device = "dev-7b1c0e2f";

describe("secret scrubber", () => {
  it.each<[string, unknown, unknown]>([
    ["a known token inside a text", { message: `failed with ${token} in it` }, { message: `failed with ${FILTERED} in it` }],
    [
      "a bearer credential",
      { data: { header: "Authorization: Bearer abc.def" } },
      { data: { header: `Authorization: Bearer ${FILTERED}` } },
    ],
    ["the device token in a list", { values: ["a", `device=${device}`] }, { values: ["a", `device=${FILTERED}`] }],
    [
      "secret-looking keys",
      { password: "hunter22", accessToken: "x", apiKey: "k", Authorization: "b", passage: "ok" },
      { password: FILTERED, accessToken: FILTERED, apiKey: FILTERED, Authorization: FILTERED, passage: "ok" },
    ],
    [
      "nothing secret",
      { level: "error", tags: { type: "job_failure" }, n: 3, ok: true, none: null },
      { level: "error", tags: { type: "job_failure" }, n: 3, ok: true, none: null },
    ],
  ])("%s", (_name, value, expected) => {
    expect(scrubSecrets(value, [token, device, ""])).toEqual(expected);
  });

  it("leaves the original alone and survives cycles", () => {
    const value: Record<string, unknown> = { text: token };
    value.self = value;
    const out = scrubSecrets<Record<string, unknown>>(value, [token]);
    expect(value.text).toBe(token);
    expect(out.text).toBe(FILTERED);
    expect(out.self).toBe(out);
  });
});
