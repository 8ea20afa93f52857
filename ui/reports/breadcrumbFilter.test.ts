import type { Breadcrumb } from "@sentry/react";
import { describe, expect, it } from "vitest";

import { keepBreadcrumb } from "./breadcrumbFilter";
import { analyticsHitPrefix } from "./reportSettings";

const quiet = ["https://tags.example.com/g/collect", "http://127.0.0.1:4000/g/collect"];

describe("breadcrumb filter", () => {
  it.each<[string, Breadcrumb, boolean]>([
    ["console error", { category: "console", level: "error", message: "x" }, true],
    ["console warning", { category: "console", level: "warning", message: "x" }, false],
    ["console log", { category: "console", level: "log", message: "x" }, false],
    ["console info", { category: "console", level: "info", message: "x" }, false],
    ["console debug", { category: "console", level: "debug", message: "x" }, false],
    ["analytics hit by fetch", { category: "fetch", data: { url: "https://tags.example.com/g/collect?v=2&en=x" } }, false],
    ["analytics hit by xhr", { category: "xhr", data: { url: "http://127.0.0.1:4000/g/collect?v=2" } }, false],
    ["the network API on the analytics host", { category: "fetch", data: { url: "http://127.0.0.1:4000/v2/api/x" } }, true],
    ["another host", { category: "xhr", data: { url: "https://api.example.com/g/collect" } }, true],
    ["a request without address", { category: "fetch", data: {} }, true],
    ["a click", { category: "ui.click", message: "button" }, true],
    ["a navigation", { category: "navigation", data: { from: "/", to: "/login/qr" } }, true],
    ["a job step", { category: "job", level: "info", message: "Started job 1" }, true],
  ])("%s: kept %s", (_name, crumb, kept) => {
    expect(keepBreadcrumb(crumb, quiet)).toBe(kept);
  });

  it.each([
    ["https://tags.example.com/gtag/js?id=G-1", "https://tags.example.com/g/collect"],
    ["http://127.0.0.1:4000/gtag/js", "http://127.0.0.1:4000/g/collect"],
    ["", null],
    ["not an address", null],
    ["ftp://x.example.com/t.js", null],
  ])("the analytics hits of the tag %j go to %j", (script, prefix) => {
    expect(analyticsHitPrefix(script)).toBe(prefix);
  });
});
