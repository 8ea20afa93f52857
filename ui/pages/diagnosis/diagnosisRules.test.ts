import { describe, expect, it } from "vitest";

import {
  type DiagnosisEvent,
  hasProblem,
  initialFlags,
  installGuideUrl,
  isBusy,
  nextFlags,
  runningRemedy,
  runningText,
} from "./diagnosisRules";
import type { EngineProblem } from "../../native/commands";

const run = (events: DiagnosisEvent[], online = true) => events.reduce(nextFlags, initialFlags(online));

const denied: EngineProblem = { cause: "access-denied", address: "/var/run/docker.sock", denial: "group", group: "docker" };
const noEngine: EngineProblem = { cause: "no-engine", address: "/var/run/docker.sock" };
const unreachable: EngineProblem = { cause: "unreachable", address: "tcp://build-host:2375" };
const ownerOnly: EngineProblem = { cause: "access-denied", address: "/var/run/docker.sock", denial: "owner", owner: "alice" };
const closedFolder: EngineProblem = {
  cause: "access-denied",
  address: "/run/user/1000/docker.sock",
  denial: "folder",
  folder: "/run/user/1000",
};
const notByModes: EngineProblem = { cause: "access-denied", address: "/var/run/docker.sock", denial: "other" };

// The running row of a refused engine: its address, and the hint of the
// key diagnosis.label.docker_access_denied_{hint}.
const refused = (address: string, hint: string, values?: Record<string, string>) => ({
  text: { key: "diagnosis.label.docker_access_denied", values: { address } },
  hint: { key: `diagnosis.label.docker_access_denied_${hint}`, ...(values && { values }) },
});

describe("diagnosis flags", () => {
  it("start closed and not installed, with the web view's network state", () => {
    expect(initialFlags(false)).toEqual({ online: false, installed: false, starting: false, open: false, engineProblem: null });
  });

  it.each<[string, DiagnosisEvent[], Partial<ReturnType<typeof initialFlags>>]>([
    ["going offline", [{ type: "online", value: false }], { online: false }],
    ["the installed answer", [{ type: "installed", value: true }], { installed: true }],
    ["a start press", [{ type: "start-pressed" }], { starting: true }],
    ["a start that settled", [{ type: "start-pressed" }, { type: "start-settled" }], { starting: false }],
    ["Docker turning ready", [{ type: "start-pressed" }, { type: "docker-status", status: "ready" }], { starting: false }],
    ["Docker still failing", [{ type: "start-pressed" }, { type: "docker-status", status: "error" }], { starting: true }],
    ["Docker loading", [{ type: "start-pressed" }, { type: "docker-status", status: "loading" }], { starting: true }],
    ["the engine's problem", [{ type: "engine-problem", value: denied }], { engineProblem: denied }],
    [
      "the problem while Docker fails",
      [
        { type: "engine-problem", value: denied },
        { type: "docker-status", status: "error" },
      ],
      { engineProblem: denied },
    ],
    [
      "the problem once Docker is ready",
      [
        { type: "engine-problem", value: denied },
        { type: "docker-status", status: "ready" },
      ],
      { engineProblem: null },
    ],
    [
      "the problem while Docker loads",
      [
        { type: "engine-problem", value: denied },
        { type: "docker-status", status: "loading" },
      ],
      { engineProblem: null },
    ],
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
    expect(hasProblem({ online, installed, starting: false, open: false, engineProblem: null }, status)).toBe(problem);
  });

  it.each<[boolean, "loading" | "ready" | "error", EngineProblem | null, string]>([
    [false, "loading", null, "busy"],
    [true, "error", null, "busy"],
    [true, "ready", null, "busy"],
    [false, "ready", null, "passed"],
    [false, "error", null, "start-button"],
    [false, "error", noEngine, "start-button"],
    [false, "error", unreachable, "start-button"],
    // No start gives this user access.
    [false, "error", denied, "none"],
    [false, "error", ownerOnly, "none"],
    [false, "error", closedFolder, "none"],
    [false, "error", notByModes, "none"],
    [true, "error", denied, "busy"],
  ])("starting %s with Docker %s and the problem %o shows %s", (starting, status, engineProblem, remedy) => {
    const flags = { online: true, installed: true, starting, open: false, engineProblem };
    expect(runningRemedy(flags, status)).toBe(remedy);
    expect(isBusy(flags, status)).toBe(remedy === "busy");
  });

  it.each<[string, "loading" | "ready" | "error", EngineProblem | null, ReturnType<typeof runningText>]>([
    ["ready", "ready", null, { text: { key: "diagnosis.label.docker_is_running" }, hint: null }],
    ["loading", "loading", null, { text: { key: "diagnosis.label.docker_not_started" }, hint: null }],
    ["failing, cause not yet told", "error", null, { text: { key: "diagnosis.label.docker_not_started" }, hint: null }],
    ["no engine at the address", "error", noEngine, { text: { key: "diagnosis.label.docker_not_started" }, hint: null }],
    ["refused to this user", "error", denied, refused("/var/run/docker.sock", "description", { group: "docker" })],
    [
      "refused by the socket, which lets in its owner alone",
      "error",
      ownerOnly,
      refused("/var/run/docker.sock", "owner_description", { owner: "alice" }),
    ],
    [
      "refused by a folder on the way",
      "error",
      closedFolder,
      refused("/run/user/1000/docker.sock", "folder_description", { folder: "/run/user/1000" }),
    ],
    ["refused though the modes let this user in", "error", notByModes, refused("/var/run/docker.sock", "other_description")],
    [
      "refused, the denial's name missing",
      "error",
      { ...ownerOnly, owner: null },
      refused("/var/run/docker.sock", "other_description"),
    ],
    [
      "refused, with no denial told",
      "error",
      { cause: "access-denied", address: "/var/run/docker.sock" },
      refused("/var/run/docker.sock", "other_description"),
    ],
    [
      "an address that cannot be reached",
      "error",
      unreachable,
      { text: { key: "diagnosis.label.docker_unreachable", values: { address: "tcp://build-host:2375" } }, hint: null },
    ],
    [
      "a cause of before Docker turned ready",
      "ready",
      denied,
      { text: { key: "diagnosis.label.docker_is_running" }, hint: null },
    ],
  ])("the running row when %s", (_, status, engineProblem, expected) => {
    expect(runningText({ online: true, installed: true, starting: false, open: false, engineProblem }, status)).toEqual(expected);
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
