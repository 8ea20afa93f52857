import { describe, expect, it } from "vitest";

import { mergeCatalogue } from "./catalogueMerge";
import type { ModelRecord } from "./modelRecord";
import { image, networkModel, record } from "./testModels";

const R = "127.0.0.1:5000/zeva";

// One line per case: the network's model, the local images, the stored
// record (if any) and the marks the merge gives.
describe("mergeCatalogue: one listed model", () => {
  type Case = [string, string, string[][], Partial<ModelRecord> | null, Partial<ModelRecord>];
  const cases: Case[] = [
    ["not installed", `${R}/a:2`, [], null, { localImage: undefined, isOutOfDate: false, prevDockerName: null }],
    ["installed, exact tag", `${R}/a:2`, [[`${R}/a:2`]], null, { localImage: image("i0", `${R}/a:2`), isOutOfDate: false }],
    [
      "other tag, no stored record: installed, not out of date",
      `${R}/a:2`,
      [[`${R}/a:1`]],
      null,
      { localImage: image("i0", `${R}/a:1`), isOutOfDate: false, prevDockerName: null },
    ],
    [
      "other tag, stored record: out of date",
      `${R}/a:2`,
      [[`${R}/a:1`]],
      { dockerName: `${R}/a:1` },
      { localImage: image("i0", `${R}/a:1`), isOutOfDate: true, prevDockerName: `${R}/a:1` },
    ],
    [
      "exact tag with a stored record: prev is the stored reference",
      `${R}/a:2`,
      [[`${R}/a:2`]],
      { dockerName: `${R}/a:2` },
      { isOutOfDate: false, prevDockerName: `${R}/a:2` },
    ],
    [
      "no colon means latest",
      "zeva/b",
      [["zeva/b:latest"]],
      {},
      { localImage: image("i0", "zeva/b:latest"), isOutOfDate: false },
    ],
    ["a local tag without a tag part matches no tag", "zeva/b:latest", [["zeva/b"]], {}, { isOutOfDate: true }],
    [
      "the exact image wins over an earlier one of the repository",
      `${R}/a:2`,
      [[`${R}/a:1`], [`${R}/a:3`, `${R}/a:2`]],
      {},
      { localImage: image("i1", `${R}/a:3`, `${R}/a:2`), isOutOfDate: false },
    ],
    [
      "another repository of the same registry is not this model",
      `${R}/a:2`,
      [[`${R}/b:2`]],
      {},
      { localImage: undefined, isOutOfDate: false, prevDockerName: null },
    ],
    [
      "another repository with the same tag does not make it current",
      `${R}/a:2`,
      [[`${R}/a:1`, `${R}/b:2`]],
      {},
      { isOutOfDate: true },
    ],
    ["switched off stays off", `${R}/a:2`, [], { isEnabled: false }, { isEnabled: false }],
    ["new model is switched on", `${R}/a:2`, [], null, { isEnabled: true }],
  ];
  it.each(cases)("%s", (_, dockerName, tagLists, stored, expected) => {
    const images = tagLists.map((tags, i) => image(`i${i}`, ...tags));
    const current = stored ? [record("a", `${R}/a:2`, stored)] : [];
    const [merged] = mergeCatalogue([networkModel("a", dockerName)], images, current);
    for (const [key, value] of Object.entries(expected)) expect(merged[key as keyof ModelRecord], key).toEqual(value);
    expect(merged.isDiscontinued).toBe(false);
  });
});

describe("mergeCatalogue: downloads", () => {
  const progress = [{ imageName: `${R}/a:2`, id: "0123456789ab", status: "Downloading" }];
  it("keeps a running pull of a new model", () => {
    const current = [record("a", `${R}/a:2`, { isDownloading: true, downloadInfo: progress })];
    const [merged] = mergeCatalogue([networkModel("a", `${R}/a:2`)], [], current);
    expect(merged.isDownloading).toBe(true);
    expect(merged.downloadInfo).toEqual(progress);
  });
  it("clears both once the image with the right tag exists", () => {
    const current = [record("a", `${R}/a:2`, { isDownloading: true, downloadInfo: progress })];
    const [merged] = mergeCatalogue([networkModel("a", `${R}/a:2`)], [image("x", `${R}/a:2`)], current);
    expect(merged.isDownloading).toBe(false);
    expect(merged.downloadInfo).toEqual([]);
  });
  it("keeps a running update of an out-of-date model", () => {
    const current = [record("a", `${R}/a:1`, { isDownloading: true, downloadInfo: progress })];
    const [merged] = mergeCatalogue([networkModel("a", `${R}/a:2`)], [image("x", `${R}/a:1`)], current);
    expect(merged).toMatchObject({ isOutOfDate: true, isDownloading: true, downloadInfo: progress });
  });
  it("drops progress of a record that is not downloading", () => {
    const current = [record("a", `${R}/a:2`, { downloadInfo: progress })];
    expect(mergeCatalogue([networkModel("a", `${R}/a:2`)], [], current)[0].downloadInfo).toEqual([]);
  });
});

describe("mergeCatalogue: withdrawn models", () => {
  const listed = [networkModel("a", `${R}/a:2`)];
  it("keeps a withdrawn model while its image exists, first and in its order", () => {
    const current = [
      record("a", `${R}/a:2`),
      record("w1", `${R}/w1:1`, { isDownloading: true, downloadInfo: [{ imageName: `${R}/w1:1`, id: "x" }] }),
      record("gone", `${R}/gone:1`),
      record("w2", `${R}/w2:3`),
    ];
    const images = [image("k2", `${R}/w2:2`), image("k1", `${R}/w1:1`)];
    const merged = mergeCatalogue(listed, images, current);
    expect(merged.map((m) => m.id)).toEqual(["w1", "w2", "a"]);
    expect(merged[0]).toMatchObject({ isDiscontinued: true, isDownloading: false, downloadInfo: [], localImage: images[1] });
    expect(merged[1]).toMatchObject({ isDiscontinued: true, localImage: images[0], dockerName: `${R}/w2:3` });
  });
  it("drops every withdrawn model when Docker lists nothing", () => {
    const current = [record("w", `${R}/w:1`, { isDiscontinued: true, localImage: image("k", `${R}/w:1`) })];
    expect(mergeCatalogue(listed, [], current).map((m) => m.id)).toEqual(["a"]);
  });
  it("marks every listed model not installed when Docker lists nothing", () => {
    const current = [record("a", `${R}/a:1`, { localImage: image("k", `${R}/a:1`), isOutOfDate: true })];
    const [merged] = mergeCatalogue(listed, [], current);
    expect(merged).toMatchObject({ isOutOfDate: false, prevDockerName: null });
    expect(merged).not.toHaveProperty("localImage");
  });
});

describe("mergeCatalogue: fields", () => {
  it("keeps the network's fields, unknown ones included", () => {
    const model = networkModel("a", `${R}/a:2`, { extraField: { x: 1 } });
    expect(mergeCatalogue([model], [], [])[0]).toMatchObject({ extraField: { x: 1 }, name: "Model a" });
  });
  it("keeps a failed pull's reason until the model is installed", () => {
    const current = [record("a", `${R}/a:2`, { downloadError: "boom" })];
    expect(mergeCatalogue([networkModel("a", `${R}/a:2`)], [], current)[0].downloadError).toBe("boom");
    expect(mergeCatalogue([networkModel("a", `${R}/a:2`)], [image("x", `${R}/a:2`)], current)[0].downloadError).toBeUndefined();
  });
});
