import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { sendEvent } from "./analytics";
import { GA4HeartbeatTracker, heartbeatEvent } from "./GA4HeartbeatTracker";

vi.mock("./analytics", () => ({ sendEvent: vi.fn() }));

describe("GA4HeartbeatTracker", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("sends the heartbeat on every period from mount until unmount", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const view = render(<GA4HeartbeatTracker periodMs={28_000} />);
    vi.advanceTimersByTime(27_999);
    expect(sendEvent).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(sendEvent).toHaveBeenCalledWith(heartbeatEvent);
    expect(log).toHaveBeenCalledWith("Sent heartbeat event");
    vi.advanceTimersByTime(28_000 * 2);
    expect(sendEvent).toHaveBeenCalledTimes(3);
    view.unmount();
    vi.advanceTimersByTime(28_000 * 3);
    expect(sendEvent).toHaveBeenCalledTimes(3);
    expect(view.container.innerHTML).toBe("");
  });
});
