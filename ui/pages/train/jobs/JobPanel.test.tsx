import { act, fireEvent, screen, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { initialModelState, useModelStore } from "../../../models/modelStore";
import { record, image } from "../../../models/testModels";
import { type CurrentJob, initialJobState, type JobOrder, useJobStore } from "../../../state/jobStore";
import { installBridge } from "../../../test/nativeBridge";
import { assertNoJunk, renderScreen, useEnglish } from "../../../test/renderScreen";
import { MainPageContext, type MainPageContextValue } from "../../main/MainPageContext";
import { JobLogs } from "./JobLogs";
import { JobPanel } from "./JobPanel";

beforeAll(useEnglish);
vi.setConfig({ testTimeout: 30_000 });

const job = (id: string, extra: Partial<JobOrder> = {}): JobOrder => ({
  id,
  orderId: "o",
  reward: 1.5,
  dockerConfig: { image: "a:1" },
  payload: "{}",
  title: `Job ${id}`,
  icon: "/icon.png",
  estimateTime: { from: 10, to: 20 },
  specs: { wifi: true, cpu: 1, gpu: 1, memory: 1, downloadSize: 1, chipManufacturer: "any" },
  ...extra,
});

const running = (id: string, extra: Partial<CurrentJob> = {}): CurrentJob => ({
  id,
  percentage: 10,
  status: "Starting docker container",
  containerPercentage: 0,
  showSuccessAnimation: false,
  error: null,
  reward: 1.5,
  startTime: new Date().toISOString(),
  ...extra,
});

const installed = () => useModelStore.setState({ allModels: [record("a", "a:1", { localImage: image("i", "a:1") })] });

function renderPanel(
  statuses: MainPageContextValue = { dockerStatus: "ready", cloudComputingStatus: "connected" },
  onHistory = () => {},
) {
  return renderScreen(
    <MainPageContext.Provider value={statuses}>
      <JobPanel onShowRewardHistoryModal={onHistory} />
    </MainPageContext.Provider>,
  );
}

describe("JobPanel", () => {
  beforeEach(() => {
    installBridge();
    localStorage.clear();
    useJobStore.setState(initialJobState());
    useModelStore.setState(initialModelState);
  });

  it.each([
    ["no model, auto-run on", false, true, "You must install at least one model to continue receiving and performing tasks."],
    ["no model, auto-run off", false, false, "You must install at least one model to continue receiving and performing tasks."],
    [
      "models, auto-run off",
      true,
      false,
      "You have disabled auto run jobs. Please enable it to continue receiving and performing tasks.",
    ],
  ])("empty queue, %s", (_, models, autoRun, message) => {
    if (models) installed();
    useJobStore.setState({ isAutoRunningEnabled: autoRun });
    renderPanel();
    expect(screen.getByTestId("empty-job")).toHaveTextContent(message);
    expect(screen.queryAllByTestId("job-placeholder")).toHaveLength(0);
  });

  it("leads to the model page from the install message", () => {
    renderPanel();
    fireEvent.click(screen.getByRole("button", { name: "Install now" }));
    expect(screen.getByTestId("where")).toHaveAttribute("data-path", "/main/manage-models");
  });

  it.each([
    [[], 0, 0, 3],
    [["1", "2"], 1, 1, 1],
    [["1", "2", "3", "4"], 1, 3, 0],
  ])("queue %j: running %s, waiting %s, placeholders %s", (ids, runningCards, waiting, placeholders) => {
    installed();
    useJobStore.setState({ pendingJobs: ids.map((id) => job(id)), currentJob: ids.length ? running(ids[0]) : null });
    renderPanel();
    expect(screen.queryAllByTestId("running-job")).toHaveLength(runningCards);
    expect(screen.queryAllByTestId("pending-job")).toHaveLength(waiting);
    expect(screen.queryAllByTestId("job-placeholder")).toHaveLength(placeholders);
  });

  it("shows the waiting job's estimate and reward", () => {
    installed();
    useJobStore.setState({ pendingJobs: [job("1"), job("2", { reward: 2 })], currentJob: running("1") });
    renderPanel();
    const card = screen.getByTestId("pending-job");
    expect(card).toHaveTextContent("Estimated time: 10 ~ 20s");
    expect(card).toHaveTextContent("+ 2.00");
    expect(within(card).getByAltText("Job 2")).toBeInTheDocument();
  });

  it("shows the progress unclamped in the text and clamped in the bar, the id's last 10 characters and Pulling image", () => {
    installed();
    const id = "65f1c0ffee65f1c0ffee1234";
    useJobStore.setState({
      pendingJobs: [job(id)],
      currentJob: running(id, { percentage: 60, containerPercentage: 45, status: "" }),
    });
    const { container } = renderPanel();
    expect(screen.getByTestId("job-percentage")).toHaveTextContent("105%");
    expect(screen.getByTestId("progress-fill")).toHaveStyle({ width: "100%" });
    expect(screen.getByTestId("job-status")).toHaveTextContent("Pulling image");
    expect(screen.getByText(id.slice(-10))).toBeInTheDocument();
    assertNoJunk(container);
  });

  it("counts up from the start", () => {
    vi.useFakeTimers();
    try {
      installed();
      const start = new Date(Date.now() - 3_725_000).toISOString();
      useJobStore.setState({ pendingJobs: [job("1")], currentJob: running("1", { startTime: start }) });
      renderPanel();
      expect(screen.getByText("01:02:05")).toBeInTheDocument();
      act(() => {
        vi.advanceTimersByTime(1000);
      });
      expect(screen.getByText("01:02:06")).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["success", { showSuccessAnimation: true, reward: 3.25 }, "job-success", "+3.25"],
    ["success with an unreadable reward", { showSuccessAnimation: true, reward: undefined }, "job-success", "+0"],
    [
      "failure",
      { error: "Docker error: boom" as unknown as Error, showSuccessAnimation: true },
      "job-error",
      "Docker error: boom",
    ],
  ])("shows the %s view", (_, fields, testId, text) => {
    installed();
    useJobStore.setState({ pendingJobs: [job("1")], currentJob: running("1", fields) });
    const { container } = renderPanel();
    expect(screen.getByTestId(testId)).toHaveTextContent(text);
    assertNoJunk(container);
  });

  it.each([
    ["connected", "ready", ["Connected", "Connected"]],
    ["disconnected", "loading", ["Disconnected", "Connecting"]],
    ["error", "error", ["Disconnected", "Disconnected"]],
  ] as const)("lights: server %s, Docker %s", (server, docker, labels) => {
    renderPanel({ cloudComputingStatus: server, dockerStatus: docker });
    expect([screen.getByTestId("server-light").textContent, screen.getByTestId("docker-light").textContent]).toEqual(labels);
  });

  it("switches auto-run and stores the choice; opens the history", () => {
    installed();
    const onHistory = vi.fn();
    renderPanel(undefined, onHistory);
    fireEvent.click(screen.getByRole("switch"));
    expect(useJobStore.getState().isAutoRunningEnabled).toBe(false);
    expect(localStorage.getItem("isAutoRunningEnabled")).toBe("false");
    expect(screen.getByTestId("empty-job")).toHaveTextContent("You have disabled auto run jobs.");
    fireEvent.click(screen.getByTestId("reward-history-button"));
    expect(onHistory).toHaveBeenCalledOnce();
  });
});

describe("JobLogs", () => {
  it("shows 500 lines, the newest at the bottom, coloured by level", () => {
    const levels = ["info", "success", "warning", "error"] as const;
    useJobStore.setState({
      logs: Array.from({ length: 500 }, (_, i) => ({
        message: `line ${499 - i}`,
        level: levels[i % 4],
        timestamp: "2026-12-16T10:00:00.000Z",
      })),
    });
    renderScreen(<JobLogs newest={null} />);
    const lines = screen.getByTestId("job-logs").children;
    expect(lines).toHaveLength(500);
    expect(screen.getByTestId("job-logs")).toHaveClass("flex-col-reverse");
    expect(lines[0]).toHaveTextContent("line 499");
    expect(lines[0]).toHaveAttribute("data-level", "info");
    expect(lines[3]).toHaveClass("text-[#E5484D]");
  });

  it("keeps two equal lines of one millisecond", () => {
    const entry = { message: "[Docker] same", level: "info" as const, timestamp: "2026-12-16T10:00:00.000Z" };
    useJobStore.setState({ logs: [entry, entry] });
    renderScreen(<JobLogs newest={null} />);
    expect(screen.getAllByText("[Docker] same")).toHaveLength(2);
  });
});
