import "./earlyBreadcrumbs";

import * as Sentry from "@sentry/react";
import { fireEvent } from "@testing-library/react";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { describe, expect, it, vi } from "vitest";

import { startTestReports } from "../test/reportCapture";

// A server whose answers wait until the test lets them go.
async function heldServer() {
  let released = false;
  const waiting: (() => void)[] = [];
  const server = createServer((_request, response) => {
    response.setHeader("Access-Control-Allow-Origin", "*");
    waiting.push(() => response.end("{}"));
    if (released) waiting.splice(0).forEach((answer) => answer());
  });
  await new Promise<void>((listening) => server.listen(0, "127.0.0.1", listening));
  const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v2/api/init/app-config`;
  return {
    url,
    release: () => {
      released = true;
      waiting.splice(0).forEach((answer) => answer());
    },
    close: () => server.close(),
  };
}

function failingXhr(url: string): Promise<void> {
  return new Promise((done) => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", url);
    xhr.addEventListener("loadend", () => done());
    xhr.send("{}");
  });
}

describe("what happens before the crash-report client starts", () => {
  it("is recorded and handed to it: breadcrumbs as the client makes them, requests as spans of the page-load trace", async () => {
    const server = await heldServer();
    // Written to the test's output: a stand-in would replace the library's
    // own wrapper of the console.
    console.log("a log line before the client");
    console.error("an error line before the client");
    document.body.innerHTML = '<button id="retry" type="button">Retry</button>';
    fireEvent.click(document.getElementById("retry")!);
    window.history.pushState({}, "", "/login/qr");
    await failingXhr("http://127.0.0.1:9/v2/api/init/register-device");
    const underWay = fetch(server.url, { method: "POST" });

    const { events } = startTestReports();
    const pageLoad = Sentry.getActiveSpan()!;
    server.release();
    await underWay;
    Sentry.captureMessage("after the start");
    await vi.waitFor(() => expect(events.length).toBe(1), { timeout: 2000 });
    const crumbs = (events[0].breadcrumbs ?? []).map((b): unknown[] => [b.category, b.message ?? b.data?.url ?? b.data?.to]);
    expect(crumbs.slice(0, 5)).toEqual([
      ["console", "an error line before the client"],
      ["ui.click", 'body > button#retry[type="button"]'],
      ["navigation", "/login/qr"],
      ["xhr", "http://127.0.0.1:9/v2/api/init/register-device"],
      ["fetch", server.url],
    ]);
    for (const crumb of events[0].breadcrumbs ?? []) expect(crumb.timestamp).toBeLessThanOrEqual(Date.now() / 1000);

    // Both requests are spans of the page-load trace, the one under way at
    // the start too, once it has ended (the client's own sending of the
    // report is one of its own).
    const spans = Sentry.getSpanDescendants(pageLoad)
      .map((span) => Sentry.spanToJSON(span))
      .filter((span) => String(span.attributes?.["url.full"]).includes("/v2/api/"));
    expect(spans.map((s) => [s.name, s.attributes?.["url.full"], s.attributes?.["sentry.op"], s.status])).toEqual([
      ["POST 127.0.0.1", "http://127.0.0.1:9/v2/api/init/register-device", "http.client", "error"],
      ["POST 127.0.0.1", server.url, "http.client", "ok"],
    ]);
    for (const span of spans) expect(span.end_timestamp).toBeGreaterThanOrEqual(span.start_timestamp);
    server.close();
  });
});
