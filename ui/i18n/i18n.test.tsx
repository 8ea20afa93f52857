import { act, render } from "@testing-library/react";
import { useTranslation } from "react-i18next";
import { beforeAll, describe, expect, it, vi } from "vitest";

type I18nModule = typeof import("./i18n");
let page: I18nModule;
const log = vi.fn();

// The instance starts at import, so the web view is set up first.
beforeAll(async () => {
  window.localStorage.clear();
  vi.spyOn(window.navigator, "languages", "get").mockReturnValue(["vi-VN", "en-US"]);
  vi.spyOn(console, "log").mockImplementation(log);
  page = await import("./i18n");
});

describe("i18n", () => {
  it("starts in the web view's language, stores and logs it", () => {
    expect(page.currentLanguage()).toBe("vi-VN");
    expect(window.localStorage.getItem("i18nextLng")).toBe("vi-VN");
    expect(log).toHaveBeenCalledWith("i18n.language", "vi-VN");
    expect(log).not.toHaveBeenCalledWith("Language changed to en-US");
  });

  it("loads the start language's table first and any other only when chosen", async () => {
    await page.i18nReady;
    expect(page.i18n.hasResourceBundle("vi-VN", "translation")).toBe(true);
    expect(page.i18n.t("tray.label.quit")).not.toBe("tray.label.quit");
    expect(page.i18n.hasResourceBundle("ko-KR", "translation")).toBe(false);
    await page.changeLanguage("ko-KR");
    expect(page.i18n.hasResourceBundle("ko-KR", "translation")).toBe(true);
    expect(page.i18n.hasResourceBundle("en-US", "translation")).toBe(true);
  });

  it("stores a change of language", async () => {
    await page.changeLanguage("ar-SA");
    expect(page.currentLanguage()).toBe("ar-SA");
    expect(page.i18n.language).toBe("ar-SA");
    expect(window.localStorage.getItem("i18nextLng")).toBe("ar-SA");
  });

  it("reads dotted keys as whole names", async () => {
    await page.changeLanguage("en-US");
    expect(page.i18n.t("language")).toBe("Language");
    expect(page.i18n.t("language.button.ok")).toBe("OK");
    expect(page.i18n.t("settings")).toBe("Settings");
  });

  it("falls back to English, then to the key itself", async () => {
    page.i18n.addResource("en-US", "translation", "test.label.english_only", "English only");
    await page.changeLanguage("de-DE");
    expect(page.i18n.t("test.label.english_only")).toBe("English only");
    expect(page.i18n.t("test.label.nowhere")).toBe("test.label.nowhere");
  });

  it("inserts placeholder values unchanged", async () => {
    await page.changeLanguage("en-US");
    const version = `<b>1.0</b> & "x" 'y'`;
    expect(page.i18n.t("profile.label.version_number", { version })).toBe(`Version ${version}`);
    expect(page.i18n.t("model.label.n_of_m_downloaded", { n: 2, m: 5 })).toBe("2 of 5 downloaded");
  });

  it("renders a screen again in the new language", async () => {
    await page.changeLanguage("en-US");
    function Quit() {
      const { t } = useTranslation();
      return <span>{t("tray.label.quit")}</span>;
    }
    const { container } = render(<Quit />);
    expect(container.textContent).toBe("Quit");
    await act(() => page.changeLanguage("de-DE"));
    expect(container.textContent).toBe("Beenden");
  });
});
