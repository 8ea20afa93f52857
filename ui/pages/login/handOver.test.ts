import { describe, expect, it } from "vitest";

import type { MemberInfo } from "../../state/records";
import { handOverToken, type HandOverSteps } from "./handOver";

const member = (name: string): MemberInfo => ({
  accountId: name,
  memberInfo: { fullName: name, email: `${name}@x.test`, phone: "", avatar: "" },
});

// Steps over plain variables; the member request answers for the token in
// memory when it is released.
function world() {
  const state = { token: null as string | null, stored: null as string | null, member: null as MemberInfo | null };
  const log: string[] = [];
  const pending: { token: string | null; release: (fail?: boolean) => void }[] = [];
  const steps: HandOverSteps = {
    getAccessToken: () => state.token,
    setAccessToken: (token) => {
      log.push(`memory ${token}`);
      state.token = token;
    },
    isSignedIn: () => state.member !== null,
    fetchMember: () =>
      new Promise((resolve, reject) => {
        const token = state.token;
        pending.push({ token, release: (fail) => (fail ? reject(new Error("refused")) : resolve(member(`m-${token}`))) });
      }),
    storeToken: async (token) => {
      log.push(`stored ${token}`);
      state.stored = token;
    },
    setMemberInfo: (m) => {
      log.push(`member ${m.accountId}`);
      state.member = m;
    },
  };
  return { state, log, pending, steps };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("token hand-over", () => {
  it("stores the token only after the member request, and sets the member last", async () => {
    const w = world();
    const done = handOverToken({ accessToken: "a", refreshToken: "r" }, w.steps);
    await tick();
    expect(w.log).toEqual(["memory a"]);
    w.pending[0].release();
    await expect(done).resolves.toBe("signed-in");
    expect(w.log).toEqual(["memory a", "stored a", "member m-a"]);
  });

  it("runs overlapping hand-overs one at a time; the second finds the member set and stops", async () => {
    const w = world();
    const first = handOverToken({ accessToken: "a" }, w.steps);
    const second = handOverToken({ accessToken: "b" }, w.steps);
    await tick();
    expect(w.pending.map((p) => p.token)).toEqual(["a"]);
    w.pending[0].release();
    await expect(first).resolves.toBe("signed-in");
    await expect(second).resolves.toBe("skipped");
    expect(w.state).toMatchObject({ token: "a", stored: "a", member: { accountId: "m-a" } });
  });

  it("after a failure restores the token held before, and the next one goes on", async () => {
    const w = world();
    w.state.token = "old";
    const first = handOverToken({ accessToken: "a" }, w.steps);
    const second = handOverToken({ accessToken: "b" }, w.steps);
    await tick();
    w.pending[0].release(true);
    await expect(first).rejects.toThrow("refused");
    await tick();
    expect(w.pending[1].token).toBe("b");
    w.pending[1].release();
    await expect(second).resolves.toBe("signed-in");
    expect(w.log).toEqual(["memory a", "memory old", "memory b", "stored b", "member m-b"]);
    expect(w.state).toMatchObject({ token: "b", stored: "b", member: { accountId: "m-b" } });
  });

  it.each([
    [true, "signed-in", "a", "m-a"],
    [false, "declined", null, null],
  ])("with a question answered %s ends %s", async (answer, outcome, stored, accountId) => {
    const w = world();
    const asked: string[] = [];
    const done = handOverToken({ accessToken: "a" }, w.steps, async (m) => {
      asked.push(m.memberInfo.fullName);
      expect(w.state.stored).toBeNull();
      expect(w.state.member).toBeNull();
      return answer;
    });
    await tick();
    w.pending[0].release();
    await expect(done).resolves.toBe(outcome);
    expect(asked).toEqual(["m-a"]);
    expect(w.state.stored).toBe(stored);
    expect(w.state.member?.accountId ?? null).toBe(accountId);
    expect(w.state.token).toBe(answer ? "a" : null);
  });

  it.each([[{}], [{ accessToken: "" }], [{ token: "a" }], [null]])("passes over the payload %j", async (payload) => {
    const w = world();
    await expect(handOverToken(payload, w.steps)).resolves.toBe("skipped");
    expect(w.log).toEqual([]);
  });
});
