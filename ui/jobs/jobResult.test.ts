import { describe, expect, it } from "vitest";

import { getErrorMessage } from "../api/errors";
import { sampleJob } from "../test/jobOrders";
import { isJobConsumerError } from "./jobConsumerError";
import {
  completionLine,
  creditedReward,
  generateFileName,
  inlineCompletion,
  fileCompletion,
  mapExtensionToFileType,
  parseContainerResult,
  resultKind,
} from "./jobResult";

describe("resultKind", () => {
  it.each<[string, Record<string, unknown>, unknown]>([
    ["a file result", { status: "success", output_path: "/app/out/result.png" }, { kind: "file", path: "/app/out/result.png" }],
    ["both keys: the file wins", { output_path: "/o/a.txt", output: "x" }, { kind: "file", path: "/o/a.txt" }],
    ["empty path, inline output", { output_path: "", output: "hello" }, { kind: "inline", output: "hello" }],
    ["inline object", { output: { a: 1 } }, { kind: "inline", output: { a: 1 } }],
    ["null path, inline output", { output_path: null, output: 5 }, { kind: "inline", output: 5 }],
  ])("%s", (_, result, kind) => {
    expect(resultKind(result)).toEqual(kind);
  });

  it.each([[{}], [{ output: "" }], [{ output: 0 }], [{ output: false, output_path: null }], [{ output: null }]])(
    "%j has nothing to complete",
    (result) => {
      let error: unknown;
      try {
        resultKind(result);
      } catch (e) {
        error = e;
      }
      expect(isJobConsumerError(error)).toBe(true);
      expect(getErrorMessage(error)).toBe("No payload to complete (Code: NO_PAYLOAD_TO_COMPLETE)");
    },
  );
});

describe("parseContainerResult", () => {
  it("parses the success line and takes a parsed object as it is", () => {
    expect(parseContainerResult('{"status":"success","output":"x"}')).toEqual({ status: "success", output: "x" });
    expect(parseContainerResult({ output: "y" })).toEqual({ output: "y" });
  });
  it.each<[unknown, string]>([
    ["not json", "The container's result is not JSON"],
    ["\uFEFF{}", "The container's result is not JSON"],
    ['["output","status","success"]', "The container's result is a JSON array, not a JSON object"],
    ["null", "The container's result is null, not a JSON object"],
    ["3", "The container's result is a number, not a JSON object"],
    ['"success"', "The container's result is a string, not a JSON object"],
    ["true", "The container's result is a boolean, not a JSON object"],
    [undefined, "The container's result is nothing, not a JSON object"],
  ])("refuses %j and says what it is", (answer, text) => {
    let error: unknown;
    try {
      parseContainerResult(answer);
    } catch (e) {
      error = e;
    }
    expect(getErrorMessage(error)).toBe(text);
  });
});

describe("generateFileName", () => {
  it.each([
    ["/app/out/result.png", "abc-result.png", "image/png"],
    ["result", "abc-result", "application/octet-stream"],
    ["/o/archive.tar.gz", "abc-archive.tar.gz", "application/gzip"],
    ["/o/PIC.PNG", "abc-PIC.PNG", "application/octet-stream"],
    ["C:\\out\\a.txt", "abc-C:\\out\\a.txt", "text/plain"],
  ])("%s gives %s of type %s", (path, fileName, contentType) => {
    expect(generateFileName("abc", path)).toEqual({ fileName, contentType });
  });

  it("fails a path that ends in a slash", () => {
    expect(() => generateFileName("abc", "/app/out/")).toThrow("Invalid output path");
  });
});

describe("mapExtensionToFileType", () => {
  it.each([
    ["png", "image/png"],
    ["jpg", "image/jpeg"],
    ["jpeg", "image/jpeg"],
    ["gif", "image/gif"],
    ["webp", "image/webp"],
    ["mp4", "video/mp4"],
    ["mov", "video/quicktime"],
    ["avi", "video/x-msvideo"],
    ["mkv", "video/x-matroska"],
    ["webm", "video/webm"],
    ["m4a", "audio/mp4"],
    ["txt", "text/plain"],
    ["json", "application/json"],
    ["csv", "text/csv"],
    ["zip", "application/zip"],
    ["tar", "application/x-tar"],
    ["gz", "application/gzip"],
    ["mp3", "audio/mpeg"],
    ["wav", "audio/wav"],
    ["m4v", "video/x-m4v"],
    ["m4b", "audio/mp4"],
    ["m4p", "audio/mp4"],
    ["m4u", "video/vnd.mpegurl"],
    ["PNG", "application/octet-stream"],
    ["toString", "application/octet-stream"],
    ["", "application/octet-stream"],
  ])("%s is %s", (extension, type) => {
    expect(mapExtensionToFileType(extension)).toBe(type);
  });
});

describe("completion bodies", () => {
  it("a file result sends the job's payload and the address; an inline one the id and the output", () => {
    const job = sampleJob("abc", { payload: '{"prompt":"hi"}' });
    expect(fileCompletion(job, "http://cdn/x")).toEqual({ payload: '{"prompt":"hi"}', resultUrl: "http://cdn/x" });
    expect(inlineCompletion(job, "out")).toEqual({ id: "abc", payload: "out" });
  });
});

describe("reward", () => {
  it.each<[unknown, number | null, string]>([
    [2.5, 2.5, "Job j completed, 2.5 ZEVA added to your balance"],
    [0, 0, "Job j completed, 0 ZEVA added to your balance"],
    ["2.5", null, "Job j completed; the network answered no reward amount"],
    [null, null, "Job j completed; the network answered no reward amount"],
    [undefined, null, "Job j completed; the network answered no reward amount"],
    [Number.NaN, null, "Job j completed; the network answered no reward amount"],
    [Number.POSITIVE_INFINITY, null, "Job j completed; the network answered no reward amount"],
  ])("%j credits %j", (reward, credited, line) => {
    expect(creditedReward(reward)).toBe(credited);
    expect(completionLine("j", creditedReward(reward))).toBe(line);
  });
});
