import { QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { NetworkModel } from "../api/configModels";
import { queryClient } from "../state/queryClient";
import { installBridge } from "../test/nativeBridge";
import { listModelQueryOptions, refreshListModel } from "./listModel";
import { initialModelState, useModelStore } from "./modelStore";
import { networkModel } from "./testModels";

// Each merge's network answer, settled by the test in any order.
const answers = vi.hoisted(() => ({ pending: [] as ((list: NetworkModel[]) => void)[] }));
vi.mock("../api/configModels", () => ({
  getConfigModels: () => new Promise<NetworkModel[]>((resolve) => answers.pending.push(resolve)),
}));

const until = async (check: () => boolean) => {
  for (let i = 0; i < 200 && !check(); i++) await new Promise((r) => setTimeout(r, 5));
  expect(check()).toBe(true);
};
const ids = () => useModelStore.getState().allModels.map((m) => m.id);

let stop = () => {};
beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  answers.pending = [];
  useModelStore.setState(initialModelState);
  installBridge({ docker_get_list_images: () => [] });
  stop = new QueryObserver(queryClient, listModelQueryOptions).subscribe(() => {});
});
afterEach(() => {
  stop();
  queryClient.clear();
  vi.restoreAllMocks();
});

describe("a merge overtaken by a newer one", () => {
  it.each<[string, () => void]>([
    ["a restart after an installation", () => refreshListModel(queryClient, true)],
    [
      "the list marked stale by a failed job",
      () => void queryClient.invalidateQueries({ queryKey: listModelQueryOptions.queryKey }),
    ],
  ])("writes nothing when it ends last: %s", async (_, overtake) => {
    // The first merge has answered; the next one is slow.
    await until(() => answers.pending.length === 1);
    answers.pending[0]([networkModel("first", "zeva/first:1")]);
    await until(() => ids().join() === "first");
    refreshListModel(queryClient, false);
    await until(() => answers.pending.length === 2);
    overtake();
    await until(() => answers.pending.length === 3);
    answers.pending[2]([networkModel("new", "zeva/new:1")]);
    await until(() => ids().join() === "new");
    answers.pending[1]([networkModel("old", "zeva/old:1")]);
    await new Promise((r) => setTimeout(r, 50));
    expect(ids()).toEqual(["new"]);
    expect(queryClient.getQueryData<{ id: string }[]>(listModelQueryOptions.queryKey)?.map((m) => m.id)).toEqual(["new"]);
  });

  it("a refresh that does not restart leaves the running merge to write", async () => {
    await until(() => answers.pending.length === 1);
    refreshListModel(queryClient, false);
    answers.pending[0]([networkModel("only", "zeva/only:1")]);
    await until(() => ids().join() === "only");
    expect(answers.pending).toHaveLength(1);
  });
});
