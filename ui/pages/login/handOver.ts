// The token hand-over that every way of signing in ends in: the token goes
// into memory so the member request carries it, the member is fetched, the
// token is stored and the member set last. Hand-overs run one at a time, so
// memory and storage always name the same account.
import { z } from "zod";

import type { MemberInfo } from "../../state/records";

export const tokenPayloadSchema = z.looseObject({ accessToken: z.string().min(1) });

export type TokenPayload = z.infer<typeof tokenPayloadSchema>;

export interface HandOverSteps {
  getAccessToken: () => string | null;
  setAccessToken: (token: string | null) => void;
  isSignedIn: () => boolean;
  fetchMember: () => Promise<MemberInfo>;
  storeToken: (token: string) => Promise<unknown>;
  setMemberInfo: (member: MemberInfo) => void;
}

// Asked before a token from outside the page (a login link) is kept; true
// lets the hand-over go on.
export type ConfirmAccount = (member: MemberInfo) => Promise<boolean>;

export type HandOverOutcome = "signed-in" | "declined" | "skipped";

let queue: Promise<unknown> = Promise.resolve();

async function runHandOver(payload: unknown, steps: HandOverSteps, confirm?: ConfirmAccount): Promise<HandOverOutcome> {
  const parsed = tokenPayloadSchema.safeParse(payload);
  if (!parsed.success) {
    console.error("error", "a token payload without an access token", parsed.error.issues);
    return "skipped";
  }
  const { accessToken } = parsed.data;
  // One that waited behind a successful hand-over has nothing left to do.
  if (steps.isSignedIn()) return "skipped";
  const before = steps.getAccessToken();
  steps.setAccessToken(accessToken);
  try {
    const member = await steps.fetchMember();
    if (confirm && !(await confirm(member))) {
      steps.setAccessToken(before);
      return "declined";
    }
    await steps.storeToken(accessToken);
    steps.setMemberInfo(member);
    return "signed-in";
  } catch (error) {
    steps.setAccessToken(before);
    throw error;
  }
}

// Starts a hand-over once those started before it have ended.
export function handOverToken(payload: unknown, steps: HandOverSteps, confirm?: ConfirmAccount): Promise<HandOverOutcome> {
  const turn = queue.then(() => runHandOver(payload, steps, confirm));
  queue = turn.catch(() => undefined);
  return turn;
}
