import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import "../../i18n/i18n";
import { initialAppState, useAppStore } from "../../state/appStore";
import { useNotifications } from "../../state/notifications";
import { installBridge } from "../../test/nativeBridge";
import { testQueryClient } from "../../test/testQueryClient";
import { AccountLogin } from "./AccountLogin";

// The animation player draws on a canvas, which jsdom lacks.
vi.mock("../../components/Loading", () => ({ Loading: () => <span role="progressbar" aria-label="loading" /> }));

function renderForm() {
  const client = testQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <AccountLogin />
    </QueryClientProvider>,
  );
}

const field = (name: string) => document.querySelector(`input[name=${name}]`) as HTMLInputElement;
const button = () => screen.getByRole<HTMLButtonElement>("button", { name: "Login" });

describe("account sign-in form", () => {
  beforeEach(() => {
    useAppStore.setState(initialAppState);
    useNotifications.setState({ notices: [] });
    window.config = { ACCOUNT_LOGIN_BASE_URL: "https://accounts.test", ENV: "PRODUCTION" } as never;
  });
  afterEach(() => cleanup());

  it.each([
    ["email", "a@b.c", "123456", true],
    ["email", "a@b.c", "12345", false],
    ["email", "a b@c.d", "123456", false],
    ["phone", "0123456789", "123456", true],
    ["phone", "+0123456789", "123456", false],
  ])("%s %j with password %j enables Login: %s", (kind, identifier, password, enabled) => {
    installBridge();
    renderForm();
    if (kind === "phone") fireEvent.click(screen.getByRole("tab", { name: "Phone Number" }));
    fireEvent.change(field("identifier"), { target: { value: identifier } });
    fireEvent.change(field("password"), { target: { value: password } });
    expect(button().disabled).toBe(!enabled);
  });

  it("keeps what was typed when the kind changes, and Enter does nothing while Login is disabled", () => {
    const bridge = installBridge();
    renderForm();
    fireEvent.change(field("identifier"), { target: { value: "0123456789" } });
    fireEvent.change(field("password"), { target: { value: "123456" } });
    fireEvent.submit(field("password"));
    fireEvent.click(screen.getByRole("tab", { name: "Phone Number" }));
    expect(field("identifier").value).toBe("0123456789");
    expect(field("identifier").placeholder).toBe("Enter your phone number");
    expect(bridge.calls.filter((c) => c.cmd === "login_with_account")).toEqual([]);
  });

  it.each([
    ["Incorrect email, phone number or password", "Incorrect email, phone number or password"],
    ["Failed to send request: error sending request for url (https://a.test/v2/api/account/login)", "Service Unavailable"],
    ["Response is missing data field", "Response is missing data field"],
  ])("a refusal %j shows %j and keeps the fields", async (refusal, shown) => {
    const bridge = installBridge({
      login_with_account: () => {
        throw refusal;
      },
    });
    renderForm();
    fireEvent.change(field("identifier"), { target: { value: "a@b.c" } });
    fireEvent.change(field("password"), { target: { value: "secret1" } });
    await act(async () => fireEvent.click(button()));
    await waitFor(() => expect(useNotifications.getState().notices.map((n) => [n.kind, n.text])).toEqual([["error", shown]]));
    const [call] = bridge.calls.filter((c) => c.cmd === "login_with_account");
    expect(Object.keys(JSON.parse(call.args.jsonData as string) as Record<string, unknown>)).toEqual([
      "password",
      "lang",
      "timeRequest",
      "request_id",
      "email",
    ]);
    expect(field("identifier").value).toBe("a@b.c");
    expect(button().disabled).toBe(false);
  });

  it("opens the account pages through the opener", () => {
    const bridge = installBridge();
    renderForm();
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    fireEvent.click(screen.getByRole("button", { name: "Register" }));
    expect(bridge.calls.filter((c) => c.cmd === "plugin:opener|open_url").map((c) => c.args.url)).toEqual([
      "https://accounts.test/password-reset/request?continue=&redirect_url=&ref=",
      "https://accounts.test/register?continue=&redirect_url=&ref=",
    ]);
  });
});
