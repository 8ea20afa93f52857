import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { installBridge } from "../../test/nativeBridge";
import { RootErrorBoundary } from "./RootErrorBoundary";

function Failing(): never {
  throw new Error("The first screen failed");
}

describe("the root error boundary", () => {
  it("shows the error screen in the window, also when the screen failed before the window was shown", async () => {
    const bridge = installBridge();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "info").mockImplementation(() => {});
    render(
      <RootErrorBoundary>
        <Failing />
      </RootErrorBoundary>,
    );
    expect(screen.getByRole("alert")).toHaveTextContent("Oops! Something went wrong...The first screen failedTry again");
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toContain("plugin:window|show"));
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toContain("plugin:process|restart"));
  });
});
