import { beforeEach, describe, expect, it } from "vitest";

import type { ImagePullProgress } from "../native/pullProgress";
import { initialModelState, useModelStore } from "./modelStore";
import type { ModelRecord } from "./modelRecord";
import { flushPullItems, handleDockerPullingLogs } from "./pullLogs";
import streams from "./fixtures/pullStreams.json";
import { downloadProgress, installState, recordPullProgress } from "./pullProgress";
import { readPullItem } from "./pullLogs";
import { record } from "./testModels";

const recorded = streams as unknown as Record<"fresh" | "update" | "blob404" | "dropped", ImagePullProgress[]>;

// Plays a recorded pull into a downloading record as the receiver does, and
// answers the install state after each item.
function play(items: ImagePullProgress[], start: Partial<ModelRecord> = {}) {
  let models = [record("m", items[0].imageName, { isDownloading: true, ...start })];
  const states = items.map((item) => {
    const read = readPullItem(JSON.stringify(item));
    if (read) models = recordPullProgress(models, read);
    return installState(models[0]);
  });
  return { model: models[0], states };
}

// The states in order, each change once.
const changes = (states: string[]) => states.filter((s, i) => s !== states[i - 1]);

describe("recorded pulls", () => {
  it("a fresh pull downloads, then installs once every layer is down", () => {
    const { model, states } = play(recorded.fresh);
    expect(changes(states)).toEqual(["downloading", "installing"]);
    // The second layer's first extraction item is the first moment every layer is finished.
    const firstInstalling = states.indexOf("installing");
    expect(recorded.fresh[firstInstalling]).toMatchObject({ status: "Extracting", id: "d2269eb89172" });
    expect(downloadProgress(model)).toEqual({ downloaded: 1054006 + 122, total: 1054006 + 122, percent: 100 });
    // The tag's entry and the two layers; summary lines carry no id.
    expect(model.downloadInfo.map((e) => e.id)).toEqual(["2.1.0", "e2ebcd3087de", "d2269eb89172"]);
  });

  it("an update whose base layer exists installs at its one layer's completion", () => {
    const { model, states } = play(recorded.update, { isOutOfDate: true });
    // While the layer already on the disk is the only one announced, every
    // known layer is finished: one item long.
    expect(changes(states)).toEqual(["downloading", "installing", "downloading", "installing"]);
    expect(states.slice(0, 3)).toEqual(["downloading", "installing", "downloading"]);
    expect(recorded.update[states.lastIndexOf("downloading") + 1]).toMatchObject({ status: "Download complete" });
    expect(downloadProgress(model)).toMatchObject({ downloaded: 123, total: 123 });
  });

  it.each(["blob404", "dropped"] as const)("a pull that fails (%s) ends downloading, its error item ignored", (name) => {
    const { model, states } = play(recorded[name]);
    expect(states.at(-1)).toBe("downloading");
    expect(model.downloadInfo.some((e) => e.error)).toBe(false);
  });

  it("the dropped pull's sizes follow the last try", () => {
    const { model } = play(recorded.dropped);
    const layer = model.downloadInfo.find((e) => e.id === "39deb6f7dd80");
    expect(layer).toMatchObject({ downloadedSize: 4, totalSize: 4, status: "Downloading" });
  });
});

describe("the receiver and the store", () => {
  beforeEach(() => useModelStore.setState(initialModelState));

  it("feeds items and JSON texts by imageName, ignoring text and items without id", () => {
    const image = recorded.fresh[0].imageName;
    useModelStore.getState().setAllModels([record("m", image), record("other", "zeva/other:1")]);
    useModelStore.getState().setIsDownloading(image, true);
    for (const item of recorded.fresh) handleDockerPullingLogs(item);
    handleDockerPullingLogs(`Error pulling image ${image}: unknown blob`);
    handleDockerPullingLogs(JSON.stringify({ imageName: image, id: "ffffffffffff", status: "Pull complete" }));
    flushPullItems();
    const [model, other] = useModelStore.getState().allModels;
    expect(model.downloadInfo.map((e) => e.id)).toEqual(["2.1.0", "e2ebcd3087de", "d2269eb89172", "ffffffffffff"]);
    expect(other.downloadInfo).toEqual([]);
  });

  it("a failed pull leaves a record to install again, with the reason", () => {
    const image = recorded.blob404[0].imageName;
    useModelStore.getState().setAllModels([record("m", image)]);
    useModelStore.getState().setIsDownloading(image, true);
    for (const item of recorded.blob404) handleDockerPullingLogs(item);
    flushPullItems();
    useModelStore.getState().setDownloadFailed(image, `Error pulling image ${image}: unknown blob`);
    const [model] = useModelStore.getState().allModels;
    expect(installState(model)).toBe("install");
    expect(model.downloadError).toContain("unknown blob");
  });
});

describe("install state and sums", () => {
  const tagged = "zeva/m:v1";
  const item = (id: string, status: string, current?: number, total?: number): ImagePullProgress => ({
    imageName: tagged,
    id,
    status,
    ...(current !== undefined ? { progressDetail: { current, total } } : {}),
  });
  const after = (items: ImagePullProgress[], extra: Partial<ModelRecord> = {}) =>
    items.reduce((models, i) => recordPullProgress(models, i), [record("m", tagged, extra)])[0];

  it.each<[string, ImagePullProgress[], Partial<ModelRecord>, string]>([
    ["no entries, downloading", [], { isDownloading: true }, "downloading"],
    ["no entries, out of date", [], { isOutOfDate: true }, "update"],
    ["no entries", [], {}, "install"],
    ["all layers finished", [item("aaaaaaaaaaaa", "Already exists"), item("bbbbbbbbbbbb", "Pull complete")], {}, "installing"],
    [
      "one layer still downloading",
      [item("aaaaaaaaaaaa", "Download complete"), item("bbbbbbbbbbbb", "Downloading", 1, 9)],
      { isDownloading: true },
      "downloading",
    ],
    [
      "entries that are not layers do not count",
      [item("v1", "Pull complete"), item("short", "Extracting")],
      { isDownloading: true },
      "downloading",
    ],
    [
      "a 12-character tag is not a layer and does not hold up the state",
      [item("aaaaaaaaaaaa", "Pull complete"), item("tag123456789", "Pulling from")],
      { dockerName: "zeva/m:tag123456789" },
      "installing",
    ],
  ])("%s", (_, items, extra, state) => {
    const model = after(
      items.map((i) => ({ ...i, imageName: (extra.dockerName as string) ?? tagged })),
      extra,
    );
    expect(installState(model)).toBe(state);
  });

  it("sums every entry, tags and short ids included, keeping the last non-zero sizes", () => {
    const model = after([
      item("v1", "Pulling from", 5, 10),
      item("aaaaaaaaaaaa", "Downloading", 100, 400),
      item("aaaaaaaaaaaa", "Download complete", 0, 0),
      item("bbbbbbbbbbbb", "Downloading", 50, 200),
      item("bbbbbbbbbbbb", "Extracting", 20, 200),
    ]);
    expect(downloadProgress(model)).toEqual({ downloaded: 5 + 100 + 20, total: 10 + 400 + 200, percent: (125 / 610) * 100 });
  });

  it("answers 0 % with no sizes", () => {
    expect(downloadProgress(after([item("aaaaaaaaaaaa", "Pulling fs layer")]))).toEqual({ downloaded: 0, total: 0, percent: 0 });
  });
});
