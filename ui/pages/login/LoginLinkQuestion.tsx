import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";

import { Modal } from "../../components/Modal";
import { Avatar } from "../frame/Avatar";
import type { MemberInfo } from "../../state/records";

// Asks whether a login link may sign in the account it names. Any way of
// closing the question other than "Sign in" answers no, and so does leaving
// the page.
export function useLoginLinkQuestion() {
  const [member, setMember] = useState<MemberInfo | null>(null);
  const settle = useRef<((yes: boolean) => void) | null>(null);

  const answer = useCallback((yes: boolean) => {
    const resolve = settle.current;
    settle.current = null;
    setMember(null);
    resolve?.(yes);
  }, []);

  useEffect(() => () => settle.current?.(false), []);

  const confirm = useCallback(
    (asked: MemberInfo) =>
      new Promise<boolean>((resolve) => {
        settle.current?.(false);
        settle.current = resolve;
        setMember(asked);
      }),
    [],
  );

  return { confirm, question: <LoginLinkQuestion member={member} onAnswer={answer} /> };
}

function LoginLinkQuestion({ member, onAnswer }: { member: MemberInfo | null; onAnswer: (yes: boolean) => void }) {
  const { t } = useTranslation();
  const dismiss = useCallback(() => onAnswer(false), [onAnswer]);
  // The member asked about, and the last one while the dialog fades out.
  const [shown, setShown] = useState<MemberInfo | null>(member);
  useEffect(() => {
    if (member) setShown(member);
  }, [member]);
  const details = (member ?? shown)?.memberInfo;

  return (
    <Modal open={member !== null} onDismiss={dismiss} label={t("login.label.link_confirm_title")} className="w-[360px] p-6">
      <div data-testid="login-link-question" className="flex flex-col items-center text-center">
        <h2 className="text-lg font-semibold text-ink">{t("login.label.link_confirm_title")}</h2>
        <p className="mt-2 text-sm leading-6 text-ink/70">{t("login.label.link_confirm_message")}</p>
        <div className="mt-4 flex w-full items-center gap-3 rounded-xl bg-surface p-3 text-left">
          <Avatar
            src={details?.avatar ?? ""}
            alt={details?.fullName ?? ""}
            className="h-10 w-10 shrink-0 rounded-full object-cover"
          />
          <div className="min-w-0">
            <p data-testid="login-link-name" className="truncate text-sm font-medium text-ink">
              {details?.fullName}
            </p>
            <p data-testid="login-link-email" className="truncate text-xs text-ink-light">
              {details?.email || details?.phone}
            </p>
          </div>
        </div>
        <div className="mt-5 flex w-full gap-3">
          <button
            type="button"
            data-answer="cancel"
            onClick={() => onAnswer(false)}
            className="h-10 flex-1 rounded-full border border-black/10 text-sm text-ink hover:bg-surface"
          >
            {t("login.label.link_confirm_cancel")}
          </button>
          <button
            type="button"
            data-answer="confirm"
            onClick={() => onAnswer(true)}
            className="h-10 flex-1 rounded-full bg-primary text-sm font-medium text-white hover:opacity-90"
          >
            {t("login.label.link_confirm_accept")}
          </button>
        </div>
      </div>
    </Modal>
  );
}
