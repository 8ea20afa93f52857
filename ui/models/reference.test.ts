import { describe, expect, it } from "vitest";

import { splitReference, tagPart } from "./reference";

describe("splitReference", () => {
  it.each([
    ["zeva/text:2.1", "zeva/text", "2.1", true],
    ["zeva/text", "zeva/text", "latest", false],
    ["127.0.0.1:5000/zeva/text:2.1", "127.0.0.1:5000/zeva/text", "2.1", true],
    ["127.0.0.1:5000/zeva/text", "127.0.0.1:5000/zeva/text", "latest", false],
    ["zeva/text:2.1@sha256:abc", "zeva/text", "2.1", true],
    ["busybox:", "busybox", "", true],
  ])("%s", (reference, name, tag, hasTag) => {
    expect(splitReference(reference)).toEqual({ name, tag, hasTag });
  });

  it("gives no tag part to a local tag without one", () => {
    expect(tagPart("zeva/text")).toBeNull();
    expect(tagPart("zeva/text:1")).toBe("1");
  });
});
