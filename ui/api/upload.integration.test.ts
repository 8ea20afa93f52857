// @vitest-environment node
// An upload against localnet, sent over node's http, which reports the bytes
// of an upload and of its answer as they move, as the web view's
// XMLHttpRequest does (the stand-in document's XMLHttpRequest of the other
// integration tests reports an upload's bytes only once it has ended). The
// stall limit is shortened to a second: an upload that moves slowly for
// longer than that completes, one that stops moving fails once it has not
// moved for the limit.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useAppStore } from "../state/appStore";
import { type FaultSpec, localnetForFile } from "../test/localnet";
import { signInPage } from "../test/signedInPage";
import { apiClient, stallLimits } from "./client";
import { getErrorMessage } from "./errors";
import { uploadFileToCdn } from "./uploadFile";

// The page's modules read their settings and bridge from the window, and
// the language from its navigator, from the moment they load.
vi.hoisted(() => {
  Object.assign(globalThis, { window: { navigator: { languages: ["en-US"] } } });
});

const saved = { ...stallLimits };
const STALL_LIMIT_MS = 1000;
// Once the page has handed the last byte over, the connection's buffers
// (megabytes on this computer's own interface) still hold bytes to carry:
// the rate drains them well within the limit, and the file takes 2.5 s.
const RATE = 16 * 1024 * 1024;
const FILE_BYTES = 40 * 1024 * 1024;
const file = { bytes: new Uint8Array(FILE_BYTES).fill(7), contentType: "image/png", fileName: "job-1-out.png" };

const net = localnetForFile();

beforeEach(async () => {
  await signInPage(net());
  stallLimits.upload = STALL_LIMIT_MS;
  // Node's follower of redirects keeps a copy of the body and takes it all
  // at once, so that nothing would hold the sending back; the page's own
  // transport follows redirects without that.
  apiClient.defaults.maxRedirects = 0;
});
afterEach(() => {
  Object.assign(stallLimits, saved);
  delete apiClient.defaults.maxRedirects;
});

async function timedUpload(fault: FaultSpec) {
  await net().setFault("/api/v5/model/upload", { ...fault, times: 1 });
  const started = Date.now();
  const outcome = await uploadFileToCdn(file, useAppStore.getState().accessToken).then(
    (answer) => ({ url: answer.url }),
    (error: unknown) => ({ failure: getErrorMessage(error) }),
  );
  return { ...outcome, ms: Date.now() - started };
}

describe("an upload's stall limit", () => {
  it("lets an upload that moves slowly for longer than the limit complete", async () => {
    const { ms, ...outcome } = await timedUpload({ readBytesPerSecond: RATE });
    const stored = await net().uploads();
    expect(outcome).toEqual({ url: stored[0]?.url });
    expect(ms).toBeGreaterThan(2 * STALL_LIMIT_MS);
    expect(stored.map((u) => u.size)).toEqual([FILE_BYTES]);
  });

  it("fails an upload once it has stopped moving for the limit", async () => {
    const { ms, ...outcome } = await timedUpload({ readBytesPerSecond: RATE, stallAfterBytes: FILE_BYTES / 4 });
    expect(outcome).toEqual({ failure: "Request Timeout" });
    // A quarter moves at the steady rate (0.6 s), then nothing for the limit.
    expect(ms).toBeGreaterThan(STALL_LIMIT_MS + 500);
    expect(ms).toBeLessThan(STALL_LIMIT_MS + 3000);
    expect(await net().uploads()).toEqual([]);
  });
});
