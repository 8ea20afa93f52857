import { describe, expect, it } from "vitest";

import { signOut } from "./signOut";

function steps(answer: string | undefined, fail: { logout?: boolean; delete?: boolean } = {}) {
  const log: string[] = [];
  return {
    log,
    steps: {
      confirm: async () => {
        log.push("asked");
        return answer;
      },
      logout: async () => {
        log.push("logout");
        if (fail.logout) throw "Failed to send request: error sending request";
      },
      deleteStoredToken: async () => {
        log.push("delete token");
        if (fail.delete) throw "no keyring";
      },
      clearJobs: () => log.push("clear jobs"),
      clearStore: () => log.push("clear store"),
    },
  };
}

describe("sign-out", () => {
  it.each([
    ["confirm", {}, true, ["asked", "logout", "delete token", "clear jobs", "clear store"]],
    ["confirm", { logout: true }, true, ["asked", "logout", "delete token", "clear jobs", "clear store"]],
    ["confirm", { delete: true }, true, ["asked", "logout", "delete token", "clear jobs", "clear store"]],
    ["cancel", {}, false, ["asked"]],
    [undefined, {}, false, ["asked"]],
  ] as const)("answer %j with failures %j", async (answer, fail, out, log) => {
    const s = steps(answer, fail);
    await expect(signOut(s.steps)).resolves.toBe(out);
    expect(s.log).toEqual(log);
  });
});
