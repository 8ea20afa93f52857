// The token hand-over that every way of signing in ends in: the member is
// fetched with the candidate token given to that one request, and only then
// (after the user's "yes" where a question is asked) the token is stored,
// put into memory for the page's requests, and the member set last. Nothing
// the page holds names the candidate before then. Hand-overs run one at a
// time, so memory and storage always name the same account.
import { z } from "zod";

import type { MemberInfo } from "../../state/records";

export const tokenPayloadSchema = z.looseObject({ accessToken: z.string().min(1) });

export type TokenPayload = z.infer<typeof tokenPayloadSchema>;

export interface HandOverSteps {
  setAccessToken: (token: string) => void;
  isSignedIn: () => boolean;
  // The member whose token is given, asked with that token alone.
  fetchMember: (token: string) => Promise<MemberInfo>;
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
  const member = await steps.fetchMember(accessToken);
  if (confirm && !(await confirm(member))) return "declined";
  await steps.storeToken(accessToken);
  steps.setAccessToken(accessToken);
  steps.setMemberInfo(member);
  return "signed-in";
}

// Starts a hand-over once those started before it have ended.
export function handOverToken(payload: unknown, steps: HandOverSteps, confirm?: ConfirmAccount): Promise<HandOverOutcome> {
  const turn = queue.then(() => runHandOver(payload, steps, confirm));
  queue = turn.catch(() => undefined);
  return turn;
}
