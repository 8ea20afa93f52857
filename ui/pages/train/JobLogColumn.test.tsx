import { act, fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";

import { initialJobState, useJobStore } from "../../state/jobStore";
import { renderScreen } from "../../test/renderScreen";
import { JobLogColumn } from "./JobLogColumn";
import { linesDrawnAtNewest } from "./jobs/JobLogs";

const lines = () => [...screen.getByTestId("job-logs").children].map((p) => p.textContent);

function scrollTo(offset: number) {
  const column = screen.getByTestId("job-log-column");
  Object.defineProperty(column, "scrollTop", { value: offset, configurable: true });
  fireEvent.scroll(column);
}

describe("JobLogColumn", () => {
  beforeEach(() => {
    useJobStore.setState({
      ...initialJobState(),
      logs: Array.from({ length: 500 }, (_, i) => ({
        message: `line ${499 - i}`,
        level: "info" as const,
        timestamp: "2026-12-16T10:00:00.000Z",
      })),
    });
  });

  it("draws the newest lines at the newest line and all 500 once scrolled toward the older ones", () => {
    renderScreen(<JobLogColumn />);
    expect(lines()).toHaveLength(linesDrawnAtNewest);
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
    expect(lines()).toHaveLength(linesDrawnAtNewest);
    expect(lines()[0]).toBe("line 500");
  });
});
