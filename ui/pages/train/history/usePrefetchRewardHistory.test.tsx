import { QueryClientProvider } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { post } from "../../../api/client";
import { networkKeys } from "../../../api/networkKeys";
import { testQueryClient } from "../../../test/testQueryClient";
import { usePrefetchRewardHistory } from "./usePrefetchRewardHistory";

vi.mock("../../../api/client", () => ({ post: vi.fn() }));
const postMock = vi.mocked(post);

const record = { totalAmount: 3, types: [], chart: [], histories: [] };

function renderWith(client = testQueryClient()) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  renderHook(() => usePrefetchRewardHistory(), { wrapper });
  return client;
}

// The frame being prepared is painted before a task queued from the next one.
const afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

describe("usePrefetchRewardHistory", () => {
  beforeEach(() => postMock.mockReset().mockResolvedValue({ data: record }));

  it("asks for the history once the page has painted, not during its render", async () => {
    const client = renderWith();
    expect(postMock).not.toHaveBeenCalled();
    await waitFor(() => expect(client.getQueryData(networkKeys.trainingHistory)).toEqual(record));
    expect(postMock.mock.calls).toEqual([["/api/v5/history/training", { type: "ALL" }]]);
  });

  it("leaves a history the cache holds as it is", async () => {
    const client = testQueryClient();
    client.setQueryData(networkKeys.trainingHistory, record);
    renderWith(client);
    await afterPaint();
    await afterPaint();
    expect(postMock).not.toHaveBeenCalled();
  });
});
