import { AxiosError, AxiosHeaders, type AxiosResponse } from "axios";
import { describe, expect, it } from "vitest";
import { z } from "zod";

import { getErrorMessage } from "./errors";
import { TransportRefused } from "./transport";

function reply(status: number, data: unknown): AxiosError {
  const config = { headers: new AxiosHeaders() };
  const response = { status, data, statusText: "", headers: {}, config } as AxiosResponse;
  return new AxiosError(`Request failed with status code ${status}`, "ERR_BAD_RESPONSE", config, {}, response);
}

describe("getErrorMessage", () => {
  it.each([
    ["Failed to send request: timed out", "Service Unavailable"],
    ["POST https://x/api/account/login refused", "Service Unavailable"],
    ["No output found, did Docker run successfully?", "No output found, did Docker run successfully?"],
  ])("a native text %j gives %j", (text, message) => {
    expect(getErrorMessage(text)).toBe(message);
  });

  it.each([
    [400, "Bad Request"],
    [401, "Unauthorized"],
    [403, "Forbidden"],
    [404, "Not Found"],
    [405, "Method Not Allowed"],
    [406, "Not Acceptable"],
    [410, "Gone"],
    [411, "Length Required"],
    [412, "Precondition Failed"],
    [413, "Payload Too Large"],
    [500, "Internal Server Error"],
    [502, "Bad Gateway"],
    [503, "Service Unavailable"],
    [409, "Unknown error"],
    [429, "Unknown error"],
    [504, "Unknown error"],
  ])("status %d without detail or message gives %j", (status, message) => {
    expect(getErrorMessage(reply(status, {}))).toBe(message);
  });

  it("prefers detail to message, with the prefix unless told otherwise", () => {
    const both = reply(400, { detail: "bad phone", message: "ignored" });
    expect(getErrorMessage(both)).toBe("Remote detail: bad phone");
    expect(getErrorMessage(both, false)).toBe("bad phone");
    const message = reply(409, { detail: "", message: "taken" });
    expect(getErrorMessage(message)).toBe("Remote message: taken");
    expect(getErrorMessage(message, false)).toBe("taken");
  });

  it("names a network failure and a time-out", () => {
    const sent = new AxiosError("Network Error", "ERR_NETWORK", undefined, {});
    expect(getErrorMessage(sent)).toBe("Service Unavailable");
    const unsent = new AxiosError("Network Error", "ERR_NETWORK");
    expect(getErrorMessage(unsent)).toBe("No internet connection");
    const slow = new AxiosError("timeout of 30000ms exceeded", "ECONNABORTED", undefined, {});
    expect(getErrorMessage(slow)).toBe("Request Timeout");
  });

  it("renders coded failures, schema failures, refused addresses and anything else", () => {
    expect(getErrorMessage({ isJobConsumerError: true, message: "Upload failed", code: "UPLOAD" })).toBe(
      "Upload failed (Code: UPLOAD)",
    );
    const parsed = z.object({ id: z.string(), env: z.array(z.string()) }).safeParse({ id: 1, env: [2] });
    expect(getErrorMessage(parsed.error)).toBe(
      "\nInvalid input: expected string, received number id\nInvalid input: expected string, received number env.0",
    );
    expect(getErrorMessage(new TransportRefused("Refused to reach a.b without encryption: use https"))).toBe(
      "Refused to reach a.b without encryption: use https",
    );
    expect(getErrorMessage(new Error("boom"))).toBe("Unknown error");
    expect(getErrorMessage(undefined)).toBe("Unknown error");
  });
});
