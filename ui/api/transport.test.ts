import { describe, expect, it } from "vitest";

import { transportProblem } from "./transport";

describe("transportProblem", () => {
  it.each([
    ["https://api.example.com/v2", null],
    ["wss://socket.example.com", null],
    ["http://127.0.0.1:8080/x", null],
    ["http://127.5.6.7", null],
    ["ws://localhost:3000", null],
    ["http://[::1]:9000", null],
  ])("%s may be used", (address, problem) => {
    expect(transportProblem(address)).toBe(problem);
  });

  it.each([
    ["http://api.example.com", "without encryption"],
    ["ws://10.0.0.2:3000", "without encryption"],
    ["http://127.0.0.1.example.com", "without encryption"],
    ["http://localhost.evil.com", "without encryption"],
    ["ftp://127.0.0.1", "not an http or https address"],
    ["not a url", "is not valid"],
  ])("%s is refused", (address, reason) => {
    expect(transportProblem(address)).toContain(reason);
  });
});
