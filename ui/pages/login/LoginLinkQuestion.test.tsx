import { act, cleanup, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { flushSync } from "react-dom";
import { afterEach, describe, expect, it } from "vitest";

import "../../i18n/i18n";
import type { MemberInfo } from "../../state/records";
import { useLoginLinkQuestion } from "./LoginLinkQuestion";

const asked: MemberInfo = {
  accountId: "7",
  memberInfo: { fullName: "Second Member", email: "second@example.test", phone: "", avatar: "" },
};

type Confirm = (member: MemberInfo) => Promise<boolean>;

function Asking({ onReady }: { onReady: (confirm: Confirm) => void }) {
  const { confirm, question } = useLoginLinkQuestion();
  useEffect(() => onReady(confirm), [onReady, confirm]);
  return question;
}

describe("login link question", () => {
  afterEach(() => cleanup());

  it("names the member from the render that shows it", () => {
    let confirm: Confirm | undefined;
    render(<Asking onReady={(given) => (confirm = given)} />);
    // Committed without running the effects that follow the render.
    flushSync(() => void confirm?.(asked));
    expect(screen.getByTestId("login-link-name").textContent).toBe("Second Member");
    expect(screen.getByTestId("login-link-email").textContent).toBe("second@example.test");
    act(() => {});
  });
});
