import { describe, expect, it } from "vitest";

import type { MemberInfo } from "../../state/records";
import { handOverToken, type HandOverSteps } from "./handOver";

const member = (name: string): MemberInfo => ({
  accountId: name,
  memberInfo: { fullName: name, email: `${name}@x.test`, phone: "", avatar: "" },
});

// Steps over plain variables; the member request answers for the token it
// was given when it is released.
function world() {
  const state = { token: null as string | null, stored: null as string | null, member: null as MemberInfo | null };
  const log: string[] = [];
  const pending: { token: string | null; release: (fail?: boolean) => void }[] = [];
  const steps: HandOverSteps = {
    setAccessToken: (token) => {
      log.push(`memory ${token}`);
      state.token = token;
    },
    isSignedIn: () => state.member !== null,
    fetchMember: (token) =>
      new Promise((resolve, reject) => {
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
  it("asks for the member with the token itself, then stores it, holds it and sets the member last", async () => {
    const w = world();
    const done = handOverToken({ accessToken: "a", refreshToken: "r" }, w.steps);
    await tick();
    expect(w.pending.map((p) => p.token)).toEqual(["a"]);
    expect(w.log).toEqual([]);
    w.pending[0].release();
    await expect(done).resolves.toBe("signed-in");
    expect(w.log).toEqual(["stored a", "memory a", "member m-a"]);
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

  it("a failure changes nothing held, and the next one goes on", async () => {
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
    expect(w.log).toEqual(["stored b", "memory b", "member m-b"]);
    expect(w.state).toMatchObject({ token: "b", stored: "b", member: { accountId: "m-b" } });
  });

  it.each([
    [true, "signed-in", "a", "m-a"],
    [false, "declined", null, null],
  ])("with a question answered %s ends %s", async (answer, outcome, stored, accountId) => {
    const w = world();
    const asked: string[] = [];
    const done = handOverToken({ accessToken: "a" }, w.steps, async (m) => {
      asked.push(m.memberInfo?.fullName ?? "");
      // Until "yes" the page holds nothing of the candidate: its requests
      // meanwhile carry no token of the link.
      expect(w.state).toEqual({ token: null, stored: null, member: null });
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
