import { act, fireEvent, screen } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { initialAppState, useAppStore } from "../../state/appStore";
import type { DeviceInfo } from "../../state/records";
import { installBridge } from "../../test/nativeBridge";
import { renderScreen, useEnglish } from "../../test/renderScreen";
import { SettingsPage } from "./SettingsPage";

beforeAll(useEnglish);
vi.setConfig({ testTimeout: 30_000 });
const flush = () => act(async () => {});

describe("SettingsPage", () => {
  let enabled = false;
  beforeEach(() => {
    enabled = false;
    useAppStore.setState(initialAppState);
    installBridge({
      "plugin:autostart|is_enabled": () => enabled,
      "plugin:autostart|enable": () => {
        enabled = true;
        return null;
      },
      "plugin:autostart|disable": () => {
        enabled = false;
        return null;
      },
    });
  });

  it("shows Unknown without a device and the stored state of start at sign-in", async () => {
    enabled = true;
    renderScreen(<SettingsPage />, "/main/settings");
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "false");
    await flush();
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "true");
    expect(screen.getByTestId("device-id")).toHaveTextContent("Unknown");
    expect(screen.getByText("Settings")).toBeInTheDocument();
  });

  it("shows the device id", () => {
    useAppStore.setState({ deviceInfo: { identifierForVendor: "3d1219c7" } as DeviceInfo });
    renderScreen(<SettingsPage />, "/main/settings");
    expect(screen.getByTestId("device-id")).toHaveTextContent("3d1219c7");
  });

  it("switches only after the shell has done it", async () => {
    renderScreen(<SettingsPage />, "/main/settings");
    await flush();
    fireEvent.click(screen.getByRole("switch"));
    await flush();
    expect(enabled).toBe(true);
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "true");
    fireEvent.click(screen.getByRole("switch"));
    await flush();
    expect(enabled).toBe(false);
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "false");
  });
});
