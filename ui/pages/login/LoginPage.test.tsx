import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { changeLanguage } from "../../i18n/i18n";
import { initialAppState, useAppStore } from "../../state/appStore";
import { installBridge } from "../../test/nativeBridge";
import { testQueryClient } from "../../test/testQueryClient";
import { LoginPage } from "./LoginPage";

// The animation player draws on a canvas, which jsdom lacks.
vi.mock("../../components/Loading", () => ({ Loading: () => <span role="progressbar" aria-label="loading" /> }));

function renderPage() {
  const client = testQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/login/qr"]}>
        <LoginPage />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const page = () => screen.getByTestId("login-page");

describe("sign-in page", () => {
  beforeEach(async () => {
    useAppStore.setState(initialAppState);
    window.config = { ENV: "DEVELOPMENT", APP_SOCKET_URL: "http://127.0.0.1:9", ZEVA_AI_BASE_URL: "http://127.0.0.1:9" } as never;
    await changeLanguage("en-US");
  });
  afterEach(() => cleanup());

  it("opens in account mode and the corner tab switches between the modes", () => {
    installBridge();
    renderPage();
    expect(page().dataset.mode).toBe("account");
    expect(screen.getByTestId("login-type-badge")).toHaveTextContent("Login with QR code");
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("Welcome to Zeva AI (Beta)");
    fireEvent.click(screen.getByTestId("login-type-toggle"));
    expect(page().dataset.mode).toBe("qr");
    expect(screen.getByTestId("login-type-badge")).toHaveTextContent("Login with account");
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("Scan QR Code (Beta)");
  });

  it("names the current language in full and opens About Us only when it is configured", async () => {
    const bridge = installBridge();
    await changeLanguage("de-DE");
    renderPage();
    expect(screen.getByTestId("language-button")).toHaveTextContent("Deutsch (German)");
    fireEvent.click(screen.getByRole("button", { name: "Über uns" }));
    act(() => useAppStore.setState({ appConfig: { aboutUsWebviewUrl: { tabAboutUs: "https://about.test" } } }));
    fireEvent.click(screen.getByRole("button", { name: "Über uns" }));
    expect(bridge.calls.filter((c) => c.cmd === "plugin:opener|open_url").map((c) => c.args.url)).toEqual(["https://about.test"]);
  });

  it("passes over links that are not login links, and stops listening when it leaves", async () => {
    const bridge = installBridge();
    const { unmount } = renderPage();
    await act(async () => undefined);
    expect(bridge.listeners.get("deep-link://new-url")).toHaveLength(1);
    act(() =>
      bridge.emit("deep-link://new-url", [
        "zeva-ai-desktop://login/other?token=abc",
        "zeva-ai-desktop://login/callback?token=",
        "zeva-ai-desktop://login/callback",
      ]),
    );
    expect(useAppStore.getState().accessToken).toBeNull();
    expect(bridge.calls.map((c) => c.cmd)).not.toContain("generate_signature");
    unmount();
    await act(async () => undefined);
    expect(bridge.listeners.get("deep-link://new-url")).toHaveLength(0);
  });
});
