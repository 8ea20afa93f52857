// A running pull costs the page little: its items are recorded once per
// frame, never rewrite the stored catalogue, and redraw only what shows the
// progress.
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { ImagePullProgress } from "../native/pullProgress";
import { initialModelState, useCatalogueButProgress, useModelStore } from "./modelStore";
import { flushPullItems, handleDockerPullingLogs } from "./pullLogs";
import { record } from "./testModels";

const image = "zeva/m:1";
const items = (n: number): ImagePullProgress[] =>
  Array.from({ length: n }, (_, i) => ({
    imageName: image,
    id: `layer${String(i % 4).padStart(7, "0")}`,
    status: "Downloading",
    progressDetail: { current: i * 1000, total: 100_000 },
  }));
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

afterEach(() => {
  flushPullItems();
  cleanup();
  vi.restoreAllMocks();
});
beforeEach(() => {
  useModelStore.setState(initialModelState);
  useModelStore.getState().setAllModels([record("m", image), record("n", "zeva/n:1")]);
  useModelStore.getState().setIsDownloading(image, true);
});

describe("a running pull", () => {
  it("records the items of one frame as one change of the list, in their order", async () => {
    let changes = 0;
    const stop = useModelStore.subscribe(() => (changes += 1));
    for (const item of items(200)) handleDockerPullingLogs(item);
    expect(changes).toBe(0);
    await nextFrame();
    stop();
    expect(changes).toBe(1);
    const [model] = useModelStore.getState().allModels;
    expect(model.downloadInfo.map((e) => [e.id, e.downloadedSize])).toEqual([
      ["layer0000000", 196_000],
      ["layer0000001", 197_000],
      ["layer0000002", 198_000],
      ["layer0000003", 199_000],
    ]);
  });

  it("never rewrites the stored catalogue", () => {
    const writes = vi.spyOn(Storage.prototype, "setItem");
    for (const item of items(50)) {
      handleDockerPullingLogs(item);
      flushPullItems();
    }
    expect(writes).not.toHaveBeenCalled();
    useModelStore.getState().toggleModelEnabled("n");
    expect(writes).toHaveBeenCalledTimes(1);
  });

  it("redraws no screen that reads the catalogue without its progress, from the pull's start to its end", () => {
    let renders = 0;
    renderHook(() => {
      renders += 1;
      return useCatalogueButProgress();
    });
    expect(renders).toBe(1);
    act(() => {
      useModelStore.getState().setIsDownloading("zeva/n:1", true);
      for (const item of items(50)) {
        handleDockerPullingLogs(item);
        flushPullItems();
      }
      useModelStore.getState().setIsDownloading(image, false);
      useModelStore.getState().setDownloadFailed("zeva/n:1", "unreachable");
    });
    expect(renders).toBe(1);
    act(() => useModelStore.getState().toggleModelEnabled("n"));
    expect(renders).toBe(2);
  });
});
