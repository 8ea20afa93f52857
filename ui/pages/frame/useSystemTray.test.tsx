import { act, cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { changeLanguage } from "../../i18n/i18n";
import { installBridge } from "../../test/nativeBridge";
import { SystemTray } from "./SystemTray";

// A bridge whose shell keeps a table of open handles, as the native one does.
function shellWithHandles() {
  const open = new Set<number>();
  const trays = new Map<string, number>();
  let next = 1;
  const add = () => {
    const rid = next++;
    open.add(rid);
    return rid;
  };
  const bridge = installBridge({
    "plugin:menu|new": () => [add(), "menu"],
    "plugin:app|default_window_icon": () => add(),
    "plugin:tray|get_by_id": (args) => {
      const rid = trays.get(args.id as string);
      return rid !== undefined && open.has(rid) ? rid : null;
    },
    "plugin:tray|new": (args) => {
      const rid = add();
      trays.set((args.options as { id: string }).id, rid);
      return [rid, "main"];
    },
    "plugin:resources|close": (args) => {
      if (!open.delete(args.rid as number)) throw `resource id ${String(args.rid)} is invalid`;
      return null;
    },
  });
  return { bridge, open };
}

describe("the tray icon", () => {
  afterEach(async () => {
    cleanup();
    await changeLanguage("en-US");
  });

  it("leaves one handle, its own, however often the language changes", async () => {
    const { bridge, open } = shellWithHandles();
    render(<SystemTray />);
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "plugin:tray|set_menu")).toHaveLength(1));
    await waitFor(() => expect(open.size).toBe(1));
    for (let round = 0; round < 20; round++) {
      await act(() => changeLanguage(round % 2 === 0 ? "de-DE" : "en-US"));
      await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "plugin:tray|set_menu")).toHaveLength(round + 2));
    }
    await waitFor(() => expect(open.size).toBe(1));
    const texts = bridge.calls.filter((c) => c.cmd === "plugin:menu|new").map((c) => JSON.stringify(c.args));
    expect(texts[texts.length - 1]).toContain("Show window");
    cleanup();
    await waitFor(() => expect(open.size).toBe(0));
  });
});
