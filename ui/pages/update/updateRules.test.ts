import { describe, expect, it } from "vitest";

import type { Update } from "../../native/updater";
import {
  afterDownload,
  decideOffer,
  isNewVersion,
  notesAsShown,
  type Offer,
  type OfferState,
  progressPercent,
  unusedHandles,
} from "./updateRules";

const found = (version: string, currentVersion = "0.2.2"): Update => ({ rid: 1, version, currentVersion, body: null });
const none: OfferState = { pendingVersion: null, heldVersion: null, putOffVersion: null, answeredSinceAsked: false };

describe("what a check leads to", () => {
  it.each<[string, Update | null, Partial<OfferState>, boolean, string]>([
    ["nothing found", null, {}, false, "none"],
    ["the running version", found("0.2.2"), {}, true, "none"],
    ["a new version", found("0.2.3"), {}, false, "offer-found"],
    ["a put-off version, periodic", found("0.2.3"), { putOffVersion: "0.2.3", heldVersion: "0.2.3" }, false, "none"],
    ["a put-off version, forced", found("0.2.3"), { putOffVersion: "0.2.3", heldVersion: "0.2.3" }, true, "offer-held"],
    ["a held (dismissed) version, periodic", found("0.2.3"), { heldVersion: "0.2.3" }, false, "none"],
    [
      'a put-off version, forced, "Later" chosen while it was asked',
      found("0.2.3"),
      { putOffVersion: "0.2.3", heldVersion: "0.2.3", answeredSinceAsked: true },
      true,
      "none",
    ],
    [
      "a held version, forced, the dialog closed while it was asked",
      found("0.2.3"),
      { heldVersion: "0.2.3", answeredSinceAsked: true },
      true,
      "none",
    ],
    [
      'a newer version, forced, "Later" chosen for the older one while it was asked',
      found("0.2.4"),
      { putOffVersion: "0.2.3", heldVersion: "0.2.3", answeredSinceAsked: true },
      true,
      "offer-found",
    ],
    [
      "a newer version than the put-off one",
      found("0.2.4"),
      { putOffVersion: "0.2.3", heldVersion: "0.2.3" },
      false,
      "offer-found",
    ],
    ["a newer version, forced", found("0.2.4"), { heldVersion: "0.2.3" }, true, "offer-found"],
    ["the pending version, periodic", found("0.2.3"), { pendingVersion: "0.2.3" }, false, "pending-notice"],
    ["the pending version, forced", found("0.2.3"), { pendingVersion: "0.2.3", heldVersion: "0.2.3" }, true, "pending-notice"],
    [
      "a version newer than the pending one",
      found("0.2.4"),
      { pendingVersion: "0.2.3", heldVersion: "0.2.3" },
      false,
      "offer-found",
    ],
  ])("%s", (_name, answer, state, force, offer) => {
    expect(decideOffer(answer, { ...none, ...state }, force)).toBe(offer);
  });

  it.each([
    [null, false],
    [found("0.2.2"), false],
    [found("0.2.3"), true],
  ])("hasUpdate of %j is %s", (answer, value) => {
    expect(isNewVersion(answer)).toBe(value);
  });
});

describe("which updater handles a check leaves unused", () => {
  const update = (rid: number, version = "0.2.3"): Update => ({ rid, version, currentVersion: "0.2.2" });
  it.each<[string, Update | null, Offer, Update | null, number[], number[]]>([
    ["nothing found", null, "none", update(1), [], []],
    ["a first offer", update(2), "offer-found", null, [], []],
    ["an offer that replaces the held one", update(2, "0.2.4"), "offer-found", update(1), [], [1]],
    ["an offer beside a held one that is downloading", update(2, "0.2.4"), "offer-found", update(1), [1], []],
    ["the held version again, forced", update(2), "offer-held", update(1), [], [2]],
    ["the held version again, periodic", update(2), "none", update(1), [], [2]],
    ["the pending version again", update(2), "pending-notice", update(1), [1], [2]],
    ["a version put off, with nothing held", update(2), "none", null, [], [2]],
  ])("%s", (_name, answer, offer, held, inUse, closed) => {
    expect(unusedHandles(answer, offer, held, inUse)).toEqual(closed);
  });
});

describe("release notes, progress and the install decision", () => {
  it.each([
    ["\nFixes\n", "Fixes"],
    ["\n\nFixes\n\n", "\nFixes\n"],
    ["\r\nFixes\r\n", "Fixes"],
    ["Fixes", "Fixes"],
    ["", ""],
    [null, ""],
  ])("notes %j show as %j", (body, shown) => {
    expect(notesAsShown(body)).toBe(shown);
  });

  it.each([
    [0, 0, 0],
    [50, 0, 0],
    [50, 200, 25],
    [200, 200, 100],
    [300, 200, 100],
  ])("%d of %d fills %d %%", (current, total, percent) => {
    expect(progressPercent(current, total)).toBe(percent);
  });

  it.each([
    [0, "install"],
    [1, "hold"],
    [3, "hold"],
  ])("with %d jobs queued: %s", (queued, decision) => {
    expect(afterDownload(queued)).toBe(decision);
  });
});
