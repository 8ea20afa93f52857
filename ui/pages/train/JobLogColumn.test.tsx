import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { initialJobState, useJobStore } from "../../state/jobStore";
import { renderScreen } from "../../test/renderScreen";
import { JobLogColumn } from "./JobLogColumn";
import { linesThatFit } from "./jobs/linesThatFit";

const lines = () => [...screen.getByTestId("job-logs").children].map((p) => p.textContent);
const column = () => screen.getByTestId("job-log-column");

function scrollTo(offset: number) {
  Object.defineProperty(column(), "scrollTop", { value: offset, configurable: true });
  fireEvent.scroll(column());
}

// jsdom lays nothing out: the column's height is set by the test, and the
// resize observer is told of it as the browser would tell it.
let columnHeight = 0;
const observers: (() => void)[] = [];
function resizeColumn(height: number) {
  columnHeight = height;
  act(() => observers.forEach((notify) => notify()));
}

describe("JobLogColumn", () => {
  beforeEach(() => {
    columnHeight = 470;
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(() => columnHeight);
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private readonly notify: () => void) {}
        observe() {
          observers.push(this.notify);
        }
        disconnect() {
          observers.splice(observers.indexOf(this.notify), 1);
        }
      },
    );
    useJobStore.setState({
      ...initialJobState(),
      logs: Array.from({ length: 500 }, (_, i) => ({
        message: `line ${499 - i}`,
        level: "info" as const,
        timestamp: "2026-12-16T10:00:00.000Z",
      })),
    });
  });

  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it("draws the newest lines that fill the column, and all 500 once scrolled toward the older ones", () => {
    renderScreen(<JobLogColumn />);
    expect(lines()).toHaveLength(linesThatFit(470));
    expect(lines()[0]).toBe("line 499");

    scrollTo(-120);
    expect(lines()).toHaveLength(500);
    expect(lines()[499]).toBe("line 0");

    // New lines while the user reads older ones: all of them stay drawn.
    act(() => {
      useJobStore.getState().addLog({ message: "line 500", level: "info" });
      useJobStore.getState().flushLogs();
    });
    expect(lines()).toHaveLength(500);
    expect(lines()[0]).toBe("line 500");

    scrollTo(0);
    expect(lines()).toHaveLength(linesThatFit(470));
    expect(lines()[0]).toBe("line 500");
  });

  it("follows the column's height: a column taller than 60 lines draws more than 60", () => {
    renderScreen(<JobLogColumn />);
    resizeColumn(2400);
    expect(lines()).toHaveLength(linesThatFit(2400));
    expect(linesThatFit(2400)).toBeGreaterThan(60);
    resizeColumn(200);
    expect(lines()).toHaveLength(linesThatFit(200));
    expect(lines()[0]).toBe("line 499");
  });
});
