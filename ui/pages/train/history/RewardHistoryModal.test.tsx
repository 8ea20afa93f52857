import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { render } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { post } from "../../../api/client";
import { assertNoJunk, renderScreen, useEnglish } from "../../../test/renderScreen";
import { CustomizedAxisTick } from "./CustomizedAxisTick";
import { RewardHistoryModal } from "./RewardHistoryModal";

vi.mock("../../../api/client", () => ({ post: vi.fn() }));
// The animation player needs a canvas, which the test document lacks.
vi.mock("../../../components/Loading", () => ({
  Loading: () => <span role="progressbar" aria-label="loading" />,
}));
const postMock = vi.mocked(post);

beforeAll(useEnglish);
// The test document lays nothing out: the dialog's scrolling body answers the
// height of a window's worth of rows, so the table has rows to show.
const BODY_HEIGHT = 600;
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.dataset.testid === "history-body" ? BODY_HEIGHT : 0;
    },
  });
});
vi.setConfig({ testTimeout: 30_000 });
// A loaded machine renders slowly; the rules, not the speed, are tested here.
const slow = { timeout: 10_000 };

const record = {
  totalAmount: 1234.5,
  types: [
    { key: "text", label: "Text generation", color: "#4F7CFF", type: "TEXT_GENERATION" },
    { key: "image", label: "Image generation", color: "#22C3A6", type: "IMAGE_GENERATION" },
  ],
  chart: [{ date: "15/12", text: 1, image: 2 }],
  histories: [
    {
      id: "h1",
      createdAt: "2026-12-16T10:00:00Z",
      modelType: "Text Runner",
      type: "TEXT_GENERATION",
      trainTime: 42,
      amount: 0.123456,
    },
    { id: "h2", createdAt: "2026-12-15T10:00:00Z", modelType: "Image Studio", type: "IMAGE_GENERATION", amount: 2 },
  ],
};

const rows = () =>
  screen.queryAllByTestId("history-row").map((row) =>
    within(row)
      .getAllByRole("cell")
      .map((c) => c.textContent),
  );
const legend = () =>
  within(screen.getByTestId("history-legend"))
    .queryAllByRole("listitem")
    .map((item) => item.textContent);

describe("RewardHistoryModal", () => {
  beforeEach(() => postMock.mockReset());

  it("asks for every kind and shows the total, the legend and the rows", async () => {
    postMock.mockResolvedValue({ data: record });
    const { container } = renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(rows()).toHaveLength(2), slow);
    expect(postMock).toHaveBeenCalledWith("/api/v5/history/training", { type: "ALL" });
    expect(screen.getByTestId("history-total")).toHaveTextContent("1,234.50 ZEVA");
    expect(legend()).toEqual(["Text generation", "Image generation"]);
    expect(rows()[0].slice(1)).toEqual(["Text Runner", "TEXT_GENERATION", "42 seconds", "+0.12346"]);
    expect(rows()[1].slice(3)).toEqual(["0 seconds", "+2.00000"]);
    expect(screen.getByTestId("history-filter")).toHaveTextContent("All");
    assertNoJunk(container);
  });

  it("narrows table and legend to the chosen kind and back; the choice survives closing", async () => {
    postMock.mockResolvedValue({ data: record });
    const view = renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(rows()).toHaveLength(2), slow);
    fireEvent.click(screen.getByTestId("history-filter"));
    fireEvent.click(screen.getByRole("option", { name: "Image generation" }));
    expect(rows().map((r) => r[1])).toEqual(["Image Studio"]);
    expect(legend()).toEqual(["Image generation"]);
    expect(within(screen.getByRole("option", { name: /Image generation/ })).getByLabelText("check")).toBeInTheDocument();

    view.rerender(<RewardHistoryModal isOpen={false} onClose={() => {}} />);
    view.rerender(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(postMock).toHaveBeenCalledTimes(2), slow);
    expect(screen.getByTestId("history-filter")).toHaveTextContent("Image generation");
    // The rows held in the cache show at once on reopening, with no other change.
    await waitFor(() => expect(rows().map((r) => r[1])).toEqual(["Image Studio"]), slow);

    fireEvent.click(screen.getByTestId("history-filter"));
    fireEvent.click(screen.getByRole("option", { name: "All" }));
    expect(rows()).toHaveLength(2);
    expect(legend()).toHaveLength(2);
  });

  it("puts only the rows in view in the document", async () => {
    const histories = Array.from({ length: 1000 }, (_, i) => ({
      id: `h${i}`,
      createdAt: "2026-12-16T10:00:00Z",
      modelType: `Job ${i}`,
      type: "TEXT_GENERATION",
      trainTime: i,
      amount: 1,
    }));
    postMock.mockResolvedValue({ data: { ...record, histories } });
    renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(rows().length).toBeGreaterThan(0), slow);
    expect(rows().length).toBeLessThan(50);
    expect(rows()[0][1]).toBe("Job 0");
    expect(screen.getByTestId("history-table")).toHaveAttribute("aria-rowcount", "1001");
  });

  it("shows the loading sign over the chart and No history yet under the table while the first fetch runs", () => {
    let answer: (value: { data: unknown }) => void = () => {};
    postMock.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    expect(screen.getByRole("progressbar", { name: "loading" })).toBeInTheDocument();
    expect(screen.getAllByText("No history yet")).toHaveLength(1);
    expect(screen.getByTestId("history-total")).toHaveTextContent("0 ZEVA");
    answer({ data: record });
  });

  it("after a failure shows 0 ZEVA and No history yet over the chart and under the table", async () => {
    // A reply the page cannot read fails the fetch as a refused request does.
    postMock.mockResolvedValue({ data: { totalAmount: "much" } });
    const { container } = renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(screen.getAllByText("No history yet")).toHaveLength(2), slow);
    expect(screen.getByTestId("history-total")).toHaveTextContent("0 ZEVA");
    assertNoJunk(container);
  });

  it("reads a record without lists as empty", async () => {
    postMock.mockResolvedValue({ data: { totalAmount: null } });
    const { container } = renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(screen.getAllByText("No history yet")).toHaveLength(2), slow);
    expect(legend()).toEqual([]);
    assertNoJunk(container);
  });

  it("leaves out an entry it cannot read and shows the rest", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const unreadable = { id: "h0", createdAt: null, modelType: "Broken", amount: "1" };
    postMock.mockResolvedValue({ data: { ...record, histories: [unreadable, ...record.histories] } });
    const { container } = renderScreen(<RewardHistoryModal isOpen onClose={() => {}} />);
    await waitFor(() => expect(rows()).toHaveLength(2), slow);
    expect(rows().map((row) => row[1])).toEqual(["Text Runner", "Image Studio"]);
    expect(screen.getByTestId("history-total")).toHaveTextContent("1,234.50 ZEVA");
    expect(screen.queryByText("No history yet")).toBeNull();
    expect(errors.mock.calls.filter(([text]) => String(text).includes("unreadable"))).toHaveLength(1);
    assertNoJunk(container);
    errors.mockRestore();
  });

  it("is built out of sight, while closed, once painted, without asking for the record", async () => {
    postMock.mockResolvedValue({ data: record });
    const view = renderScreen(<RewardHistoryModal isOpen={false} onClose={() => {}} />);
    expect(screen.queryByTestId("history-body")).toBeNull();
    await waitFor(() => expect(screen.getByTestId("history-body").closest(".invisible")).not.toBeNull(), slow);
    expect(screen.getByTestId("history-chart")).toBeInTheDocument();
    expect(postMock).not.toHaveBeenCalled();
    // Opening asks for the record, with the loading sign until it is there.
    view.rerender(<RewardHistoryModal isOpen onClose={() => {}} />);
    expect(screen.getByRole("progressbar", { name: "loading" })).toBeInTheDocument();
    await waitFor(() => expect(rows()).toHaveLength(2), slow);
    expect(postMock).toHaveBeenCalledTimes(1);
  });

  it("does not fetch while closed", () => {
    renderScreen(<RewardHistoryModal isOpen={false} onClose={() => {}} />);
    expect(postMock).not.toHaveBeenCalled();
  });

  it("closes with its button and with Escape", async () => {
    postMock.mockResolvedValue({ data: record });
    const onClose = vi.fn();
    renderScreen(<RewardHistoryModal isOpen onClose={onClose} />);
    fireEvent.click(screen.getByRole("img", { name: "close" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("CustomizedAxisTick", () => {
  const draw = (value: string) =>
    render(
      <svg>
        <CustomizedAxisTick x={5} y={6} payload={{ value }} />
      </svg>,
    ).container.querySelector("text")!;

  it("says Today for today's day-first label, in the primary colour", () => {
    const now = new Date();
    const text = draw(`${now.getDate()}-${now.getMonth() + 1}`);
    expect(text).toHaveTextContent("Today");
    expect(text).toHaveAttribute("fill", "#8D38FD");
    expect(text).toHaveAttribute("text-anchor", "end");
  });

  it("shows another day's label as it came", () => {
    const other = new Date(Date.now() - 3 * 86_400_000);
    const label = `${other.getDate()}/${other.getMonth() + 1}`;
    const text = draw(label);
    expect(text).toHaveTextContent(label);
    expect(text).toHaveAttribute("fill", "#1111118F");
  });
});
