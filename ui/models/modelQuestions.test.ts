import { describe, expect, it } from "vitest";

import { missingRequirements } from "./modelQuestions";
import type { RequirementCheck } from "./requirements";

const check = (required: (number | undefined)[], missing: number[]): RequirementCheck => ({
  requiredVram: required[0],
  requiredRam: required[1],
  requiredDiskSpace: required[2],
  missingVram: missing[0],
  missingRam: missing[1],
  missingDiskSpace: missing[2],
  isSatisfied: false,
});

describe("missingRequirements", () => {
  it.each<[string, RequirementCheck, string[]]>([
    ["memory and disk lacking, by the requirement", check([0, 8192, 1536], [0, 4096, 100]), ["8 GB RAM", "1.5 GB Disk Space"]],
    ["nothing lacking", check([4096, 1024, 512], [0, 0, 0]), []],
    [
      "requirements not stated are named",
      check([undefined, 1024, undefined], [0, 0, 0]),
      ["GPU VRAM not stated", "Disk Space not stated"],
    ],
  ])("%s", (_, facts, items) => {
    expect(missingRequirements(facts)).toEqual(items);
  });
});
