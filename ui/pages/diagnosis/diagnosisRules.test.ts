import { describe, expect, it } from "vitest";

import {
  type DiagnosisEvent,
  hasProblem,
  initialFlags,
  installGuideUrl,
  isBusy,
  nextFlags,
  runningRemedy,
} from "./diagnosisRules";

const run = (events: DiagnosisEvent[], online = true) => events.reduce(nextFlags, initialFlags(online));

describe("diagnosis flags", () => {
  it("start closed and not installed, with the web view's network state", () => {
    expect(initialFlags(false)).toEqual({ online: false, installed: false, starting: false, open: false });
  });

  it.each<[string, DiagnosisEvent[], Partial<ReturnType<typeof initialFlags>>]>([
    ["going offline", [{ type: "online", value: false }], { online: false }],
    ["the installed answer", [{ type: "installed", value: true }], { installed: true }],
    ["a start press", [{ type: "start-pressed" }], { starting: true }],
    ["a start that settled", [{ type: "start-pressed" }, { type: "start-settled" }], { starting: false }],
    ["Docker turning ready", [{ type: "start-pressed" }, { type: "docker-status", status: "ready" }], { starting: false }],
    ["Docker still failing", [{ type: "start-pressed" }, { type: "docker-status", status: "error" }], { starting: true }],
    ["Docker loading", [{ type: "start-pressed" }, { type: "docker-status", status: "loading" }], { starting: true }],
    ["opening", [{ type: "open" }], { open: true }],
    ["closing", [{ type: "open" }, { type: "close" }], { open: false }],
  ])("%s", (_, events, expected) => {
    expect(run(events)).toMatchObject(expected);
  });

  it.each([
    ["all passing", true, true, "ready", false],
    ["offline", false, true, "ready", true],
    ["not installed", true, false, "ready", true],
    ["loading", true, true, "loading", true],
    ["engine failing", true, true, "error", true],
  ] as const)("%s: problem %s", (_, online, installed, status, problem) => {
    expect(hasProblem({ online, installed, starting: false, open: false }, status)).toBe(problem);
  });

  it.each([
    [false, "loading", "busy"],
    [true, "error", "busy"],
    [true, "ready", "busy"],
    [false, "ready", "passed"],
    [false, "error", "start-button"],
  ] as const)("starting %s with Docker %s shows %s", (starting, status, remedy) => {
    const flags = { online: true, installed: true, starting, open: false };
    expect(runningRemedy(flags, status)).toBe(remedy);
    expect(isBusy(flags, status)).toBe(remedy === "busy");
  });
});

describe("installGuideUrl", () => {
  it.each([
    ["windows", "https://docs.docker.com/desktop/setup/install/windows-install/"],
    ["macos", "https://docs.docker.com/desktop/setup/install/mac-install/"],
    ["linux", "https://docs.docker.com/desktop/setup/install/linux-install/"],
    ["android", null],
  ])("%s opens %s", (platform, url) => {
    expect(installGuideUrl(platform, "https://docs.docker.com")).toBe(url);
  });

  it.each([undefined, "", "http://docs.example.invalid", "not a url"])("opens nothing for the site %s", (site) => {
    expect(installGuideUrl("linux", site)).toBeNull();
  });
});
