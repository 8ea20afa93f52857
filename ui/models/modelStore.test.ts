import { beforeEach, describe, expect, it, vi } from "vitest";

import { initialModelState, MODEL_STORE_KEY, useModelStore } from "./modelStore";
import { image, record } from "./testModels";

// The persisted record as the store writes it.
type StoredModels = { version: number; state: { allModels: Record<string, unknown>[] } };
const stored = () => JSON.parse(window.localStorage.getItem(MODEL_STORE_KEY) ?? "null") as StoredModels;

beforeEach(() => {
  window.localStorage.clear();
  useModelStore.setState(initialModelState);
});

describe("the stored form", () => {
  it("is written at once, with version 1.7, without progress and nothing downloading", () => {
    const localImage = image("sha256:1", "zeva/a:1");
    useModelStore.getState().setAllModels([
      record("a", "zeva/a:1", {
        localImage,
        isDownloading: true,
        downloadInfo: [{ imageName: "zeva/a:1", id: "x" }],
        downloadError: "e",
      }),
    ]);
    const text = stored();
    expect(Object.keys(text)).toEqual(["state", "version"]);
    expect(text.version).toBe(1.7);
    expect(Object.keys(text.state)).toEqual(["allModels"]);
    const [saved] = text.state.allModels;
    expect(saved).toMatchObject({ id: "a", isDownloading: false, localImage, isEnabled: true, prevDockerName: null });
    expect(saved).not.toHaveProperty("downloadInfo");
    expect(saved).not.toHaveProperty("downloadError");
  });

  it("is read back on load, with no record downloading", async () => {
    window.localStorage.setItem(
      MODEL_STORE_KEY,
      JSON.stringify({
        state: { allModels: [record("a", "zeva/a:1", { isEnabled: false, isDownloading: true })] },
        version: 1.7,
      }),
    );
    await useModelStore.persist.rehydrate();
    const [model] = useModelStore.getState().allModels;
    expect(model).toMatchObject({ id: "a", isEnabled: false, isDownloading: false, downloadInfo: [] });
  });

  it.each([
    ["another version", JSON.stringify({ state: { allModels: [record("a", "zeva/a:1")] }, version: 1.6 })],
    ["text that is not JSON", "{not json"],
    ["a list that is not one", JSON.stringify({ state: { allModels: { a: 1 } }, version: 1.7 })],
  ])("ignores %s and starts empty", async (_, text) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    useModelStore.setState({ allModels: [] });
    window.localStorage.setItem(MODEL_STORE_KEY, text);
    await useModelStore.persist.rehydrate();
    expect(useModelStore.getState().allModels).toEqual([]);
    error.mockRestore();
  });
});

describe("operations", () => {
  const models = [
    record("a", "zeva/a:1", { localImage: image("1", "zeva/a:1"), type: "A" }),
    record("b", "zeva/b:1", { type: "B" }),
    record("c", "zeva/c:1", { localImage: image("2", "zeva/c:0"), isOutOfDate: true, type: "C" }),
  ];
  beforeEach(() => useModelStore.getState().setAllModels(models));

  it("lists installed models whatever their other state", () => {
    expect(
      useModelStore
        .getState()
        .getInstalledModels()
        .map((m) => m.id),
    ).toEqual(["a", "c"]);
  });

  it("switches a model off and on and stores the switch", () => {
    useModelStore.getState().toggleModelEnabled("a");
    expect(useModelStore.getState().allModels[0].isEnabled).toBe(false);
    expect(stored().state.allModels[0].isEnabled).toBe(false);
    expect(useModelStore.getState().getInstalledModelTypes(true)).toEqual([]);
    expect(useModelStore.getState().getInstalledModelTypes()).toEqual(["A"]);
    useModelStore.getState().toggleModelEnabled("a");
    expect(useModelStore.getState().getInstalledModelTypes(true)).toEqual(["A"]);
  });

  it("marks downloads by reference and records a failed pull", () => {
    const store = useModelStore.getState();
    store.setIsDownloading("zeva/b:1", true);
    store.updateDownloadInfo({ imageName: "zeva/b:1", id: "0123456789ab", status: "Extracting" });
    expect(useModelStore.getState().allModels[1]).toMatchObject({ isDownloading: true, downloadInfo: [{ id: "0123456789ab" }] });
    store.setDownloadFailed("zeva/b:1", "Error pulling image zeva/b:1: unexpected EOF");
    expect(useModelStore.getState().allModels[1]).toMatchObject({
      isDownloading: false,
      downloadInfo: [],
      downloadError: "Error pulling image zeva/b:1: unexpected EOF",
    });
    store.setIsDownloading("zeva/b:1", true);
    expect(useModelStore.getState().allModels[1].downloadError).toBeUndefined();
  });

  it("ignores progress of an image no record has", () => {
    const before = useModelStore.getState().allModels;
    useModelStore.getState().updateDownloadInfo({ imageName: "other:1", id: "x" });
    expect(useModelStore.getState().allModels).toBe(before);
  });
});
