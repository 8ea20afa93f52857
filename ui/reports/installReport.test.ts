import { describe, expect, it } from "vitest";

import { installKey } from "./installReport";

const model = { id: "mdl-1", name: "M", dockerName: "reg/m:2", prevDockerName: null, isOutOfDate: false, isDiscontinued: false };

describe("install key", () => {
  it.each([
    [false, ["install", "mdl-1", "reg/m:2"]],
    [true, ["update", "mdl-1", "reg/m:2"]],
  ])("out of date %s groups as %j", (isOutOfDate, key) => {
    expect(installKey({ ...model, isOutOfDate })).toEqual(key);
  });
});
