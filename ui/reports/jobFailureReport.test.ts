import { describe, expect, it } from "vitest";

import { environmentNames, jobFailureReport, jobReportText } from "./jobFailureReport";

describe("job failure report", () => {
  it.each<[string, unknown, { message: string; error?: string } | null, string]>([
    [
      "the container's error line with its error field",
      new Error("No output found"),
      { message: "CUDA out of memory", error: "OOM" },
      "[OOM] CUDA out of memory",
    ],
    [
      "the container's error line without an error field",
      new Error("No output found"),
      { message: "crashed" },
      "[Unknown] crashed",
    ],
    ["an empty error field", new Error("x"), { message: "crashed", error: "" }, "[Unknown] crashed"],
    ["no stored error: the failure's message", new Error("Failed to upload file to CDN"), null, "Failed to upload file to CDN"],
    ["a failure that is a text", "plain text", null, "plain text"],
  ])("%s", (_name, failure, stored, text) => {
    expect(jobReportText(failure, stored)).toBe(text);
  });

  it.each<[string[] | null | undefined, string[]]>([
    [
      ["A=1", "TOKEN=s3cret=x", "NOVALUE", "EMPTY="],
      ["A", "TOKEN", "NOVALUE", "EMPTY"],
    ],
    [[], []],
    [null, []],
    [undefined, []],
  ])("the environment %j is reported as the names %j", (env, names) => {
    expect(environmentNames(env)).toEqual(names);
  });

  it("groups by image and text and never carries an environment value", () => {
    const report = jobFailureReport(
      { id: "7", title: "T", dockerConfig: { image: "img:1", env: ["KEY=value-secret"] } },
      "[Unknown] x",
    );
    expect(report.fingerprint).toEqual(["job_failure", "img:1", "[Unknown] x"]);
    expect(report.tags).toEqual({ name: "T", dockerImage: "img:1", type: "job_failure" });
    expect(report.event).toEqual({
      message: "[Unknown] x",
      level: "error",
      exception: { values: [{ type: "Run img:1 failed", value: "[Unknown] x" }] },
    });
    expect(JSON.stringify(report)).not.toContain("value-secret");
  });
});
