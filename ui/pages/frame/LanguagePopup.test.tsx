import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { appPopups } from "../../components/appPopups";
import { changeLanguage, i18n } from "../../i18n/i18n";
import { LanguagePopup } from "./LanguagePopup";
import { NotificationArea } from "./NotificationArea";

// The Korean table cannot be read, as when its script fails to load.
vi.mock("../../i18n/locales/ko-KR.json", () => {
  throw new Error("the table cannot be read");
});

function choose(code: string) {
  act(() => appPopups.openLanguagePopup());
  fireEvent.click(screen.getByRole("button", { name: new RegExp(code === "ko-KR" ? "Korean" : "German") }));
  fireEvent.click(screen.getByRole("button", { name: "OK" }));
}

beforeEach(async () => {
  await changeLanguage("en-US");
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("LanguagePopup", () => {
  it("says so when the chosen language's texts cannot be loaded, and keeps the language", async () => {
    render(
      <I18nextProvider i18n={i18n}>
        <LanguagePopup />
        <NotificationArea />
      </I18nextProvider>,
    );
    choose("ko-KR");
    const notice = await screen.findByRole("status");
    expect(notice).toHaveTextContent("한국어 (Korean) could not be loaded. The language was not changed.");
    expect(notice.dataset.kind).toBe("error");
    expect(i18n.language).toBe("en-US");
    expect(window.localStorage.getItem("i18nextLng")).toBe("en-US");

    // A table that loads changes the language without a word.
    choose("de-DE");
    await waitFor(() => expect(i18n.language).toBe("de-DE"));
    expect(screen.getAllByRole("status")).toHaveLength(1);
  });
});
