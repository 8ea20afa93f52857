import { type FormEvent, useState } from "react";
import { useTranslation } from "react-i18next";

import { envConfig } from "../../api/config";
import { getErrorMessage } from "../../api/errors";
import { Loading } from "../../components/Loading";
import { currentLanguage } from "../../i18n/i18n";
import { nativeCommands } from "../../native/commands";
import { openUrl } from "../../native/shell";
import { notify } from "../../state/notifications";
import { CardTitle } from "./CardTitle";
import { accountPageUrl, type IdentifierKind, isValidIdentifier, isValidPassword, loginRequestText } from "./loginRules";
import { useHandleReceiveToken } from "./useHandleReceiveToken";

const fieldProps = { autoComplete: "off", autoCapitalize: "off", autoCorrect: "off", spellCheck: false } as const;

const fieldClass =
  "h-11 w-full rounded-lg border border-black/10 bg-white/80 px-3 text-sm text-ink outline-none transition-colors placeholder:text-ink-light focus:border-primary disabled:opacity-60";

function openAccountPage(path: "/password-reset/request" | "/register") {
  openUrl(accountPageUrl(envConfig().ACCOUNT_LOGIN_BASE_URL, path)).catch((e) => console.error("error", e));
}

// Sign-in by e-mail address or phone number and password, through the
// native account client.
export function AccountLogin() {
  const { t } = useTranslation();
  const [kind, setKind] = useState<IdentifierKind>("email");
  const [identifier, setIdentifier] = useState("");
  const [password, setPassword] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const handOver = useHandleReceiveToken();
  const busy = submitting || handOver.isPending;
  const canSubmit = isValidIdentifier(kind, identifier) && isValidPassword(password) && !busy;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!canSubmit) return;
    setSubmitting(true);
    const jsonData = loginRequestText({
      kind,
      identifier,
      password,
      language: currentLanguage(),
      now: Date.now(),
      requestId: crypto.randomUUID(),
    });
    try {
      const reply = await nativeCommands.loginWithAccount({ jsonData });
      handOver.mutate(reply);
    } catch (error) {
      notify("error", getErrorMessage(error, false));
    } finally {
      setSubmitting(false);
    }
  };

  const tab = (value: IdentifierKind, label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={kind === value}
      onClick={() => setKind(value)}
      className={`border-b-2 pb-1.5 text-sm transition-colors ${
        kind === value ? "border-primary font-medium text-ink" : "border-transparent text-ink-light hover:text-ink"
      }`}
    >
      {label}
    </button>
  );

  return (
    <form onSubmit={(event) => void submit(event)} className="flex h-full flex-col justify-center" noValidate>
      <CardTitle text={t("login.label.welcome_to_zeva_ai")} />
      <div role="tablist" className="mt-5 flex gap-6">
        {tab("email", t("login.label.email"))}
        {tab("phone", t("login.label.phone_number"))}
      </div>
      <input
        {...fieldProps}
        name="identifier"
        type={kind === "email" ? "email" : "tel"}
        value={identifier}
        disabled={submitting}
        onChange={(e) => setIdentifier(e.target.value)}
        placeholder={t(kind === "email" ? "login.label.enter_your_email" : "login.label.enter_your_phone_number")}
        className={`mt-4 ${fieldClass}`}
      />
      <label className="mt-4 mb-1.5 text-xs text-ink/70" htmlFor="login-password">
        {t("login.label.password")}
      </label>
      <input
        {...fieldProps}
        id="login-password"
        name="password"
        type="password"
        value={password}
        disabled={submitting}
        onChange={(e) => setPassword(e.target.value)}
        placeholder={t("login.label.enter_password")}
        className={fieldClass}
      />
      <button
        type="button"
        disabled={submitting}
        onClick={() => openAccountPage("/password-reset/request")}
        className="mt-2 self-end text-xs text-primary hover:underline disabled:opacity-60"
      >
        {t("login.label.forgot_password")}
      </button>
      <button
        type="submit"
        disabled={!canSubmit}
        className="mt-5 flex h-11 items-center justify-center rounded-lg bg-primary text-sm font-medium text-white shadow-[0_8px_20px_rgba(141,56,253,0.3)] transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-50 disabled:shadow-none"
      >
        {busy ? <Loading size={14} /> : t("login.label.login")}
      </button>
      <p className="mt-6 text-center text-xs text-ink/60">
        {t("login.label.dont_have_account")}{" "}
        <button type="button" onClick={() => openAccountPage("/register")} className="font-medium text-primary hover:underline">
          {t("login.label.register")}
        </button>
      </p>
    </form>
  );
}
