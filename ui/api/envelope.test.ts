import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { DeviceInfo } from "../state/records";
import { appendEnvelope, getLanguage, getTimezoneOffset, requestEnvelope, withEnvelope } from "./envelope";

// A Date whose local offset is `minutes` east of UTC.
function dateWithOffset(minutes: number, ms = 1_700_000_000_000): Date {
  const date = new Date(ms);
  vi.spyOn(date, "getTimezoneOffset").mockReturnValue(-minutes);
  return date;
}

afterEach(() => vi.restoreAllMocks());

const device: DeviceInfo = {
  platform: "linux",
  arch: "x86_64",
  eol: "\n",
  exeExtension: "",
  family: "unix",
  hostname: "pc",
  locale: "en-US",
  type: "linux",
  version: "12",
  isPhysicalDevice: false,
  device: null,
  identifierForVendor: "abc",
};

describe("getTimezoneOffset and the offset in milliseconds", () => {
  it.each([
    [330, "05:30", 19_800_000],
    [-210, "03:30", -12_600_000],
    [420, "07:00", 25_200_000],
    [-420, "07:00", -25_200_000],
    [0, "00:00", 0],
    [345, "05:45", 20_700_000],
  ])("UTC%+d min gives %s and %d ms", (minutes, text, ms) => {
    const now = dateWithOffset(minutes);
    expect(getTimezoneOffset(now)).toBe(text);
    const fields = Object.fromEntries(
      requestEnvelope({ requestId: "r", now, language: "en", deviceInfo: null, timezone: "UTC", device: null }),
    );
    expect(fields.timeZoneMiniSeconds).toBe(ms);
    expect(Object.is(fields.timeZoneMiniSeconds, -0)).toBe(false);
  });
});

describe("getLanguage", () => {
  it.each([
    ["en-US", "en"],
    ["vi-VN", "vi"],
    ["pt-PT", "pt"],
    ["zh-TW", "zh-TW"],
    ["zh-CN", "zh-CN"],
    [null, "en"],
    ["", "en"],
  ])("%s gives %s", (tag, language) => {
    expect(getLanguage(tag)).toBe(language);
  });
});

describe("the request envelope", () => {
  let input: { requestId: string; now: Date; language: string; deviceInfo: DeviceInfo; timezone: string };
  beforeEach(() => {
    input = {
      requestId: "9b2a5b47-5f0e-4f8a-9d6f-3a1c2b4d5e6f",
      now: dateWithOffset(60, 1_700_000_000_123),
      language: "de",
      deviceInfo: device,
      timezone: "Europe/Berlin",
    };
  });

  it("lists its fields in order, time and offset from one clock reading, device only when set", () => {
    const without = requestEnvelope({ ...input, device: null });
    expect(without.map(([key]) => key)).toEqual([
      "request_id",
      "time_request",
      "lang",
      "client_info",
      "timezone",
      "timeZoneOffset",
      "timeZoneMiniSeconds",
    ]);
    expect(Object.fromEntries(without).time_request).toBe("1700000000123");
    const withDevice = requestEnvelope({ ...input, device: "dev-token" });
    expect(withDevice.at(-1)).toEqual(["device", "dev-token"]);
  });

  it("follows the caller's keys; a caller key of the envelope keeps its place and takes its value", () => {
    const body = withEnvelope({ id: 7, lang: "xx", payload: "p" }, requestEnvelope({ ...input, device: null }));
    expect(Object.keys(body)).toEqual([
      "id",
      "lang",
      "payload",
      "request_id",
      "time_request",
      "client_info",
      "timezone",
      "timeZoneOffset",
      "timeZoneMiniSeconds",
    ]);
    expect(body.lang).toBe("de");
    // The signed text keeps the device description's key order.
    expect(JSON.stringify(body)).toContain(
      '"client_info":{"platform":"linux","arch":"x86_64","eol":"\\n","exeExtension":"","family":"unix","hostname":"pc","locale":"en-US","type":"linux","version":"12","isPhysicalDevice":false,"device":null,"identifierForVendor":"abc"}',
    );
  });

  it("goes into the upload form as texts with the full language tag", () => {
    const form = new FormData();
    form.append("file", new Blob(["x"]), "out.png");
    appendEnvelope(form, requestEnvelope({ ...input, device: "dev" }), "de-DE");
    const entries = [...form.entries()].filter(([key]) => key !== "file");
    expect(entries).toEqual([
      ["request_id", input.requestId],
      ["time_request", "1700000000123"],
      ["lang", "de-DE"],
      ["client_info", JSON.stringify(device)],
      ["timezone", "Europe/Berlin"],
      ["timeZoneOffset", "01:00"],
      ["timeZoneMiniSeconds", "3600000"],
      ["device", "dev"],
    ]);
  });
});
