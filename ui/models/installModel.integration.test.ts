// An installation's download feedback against localnet, the engine standing
// in through the test's bridge: after a pull that succeeded the network is
// told which model this computer installed; a failed pull tells it nothing,
// and a failed feedback changes nothing of the installation.
import { beforeEach, describe, expect, it } from "vitest";

import { useNotifications } from "../state/notifications";
import { localnetForFile } from "../test/localnet";
import { signInPage } from "../test/signedInPage";
import { testQueryClient } from "../test/testQueryClient";
import { until } from "../test/until";
import { installModel } from "./installModel";
import { initialModelState, useModelStore } from "./modelStore";
import { checkRequirements } from "./requirements";
import { record } from "./testModels";

const feedbackPath = "/api/v5/prompt-app/update-download";
// The computer's facts not yet read: the requirements count as met.
const facts = checkRequirements(undefined, undefined, undefined);

const net = localnetForFile();
let pullFails = false;
const notices = () => useNotifications.getState().notices.map((n) => [n.kind, n.text]);
const feedbacks = async () =>
  (await net().requests({ path: feedbackPath })).map((r) => [r.status, (JSON.parse(r.body) as { modelId?: unknown }).modelId]);

beforeEach(async () => {
  pullFails = false;
  useNotifications.setState({ notices: [] });
  await signInPage(net(), {
    docker_is_docker_desktop_installed: () => true,
    docker_pull_image: () => (pullFails ? Promise.reject("Error pulling image: unexpected EOF") : null),
  });
  const model = net().info.models.find((m) => m.id === net().info.defaultModelId)!;
  useModelStore.setState(initialModelState);
  useModelStore.getState().setAllModels([record(model.id, model.dockerName, { name: model.name })]);
});

describe("the download feedback", () => {
  it("is sent once with the model's id after the pull succeeded, never after it failed", async () => {
    const { id, name } = useModelStore.getState().allModels[0];
    pullFails = true;
    await installModel(id, facts, testQueryClient());
    expect(notices()).toEqual([["error", `${name} installed failed`]]);

    pullFails = false;
    await installModel(id, facts, testQueryClient());
    await until("the feedback", async () => (await feedbacks()).length > 0);
    expect(await feedbacks()).toEqual([[200, id]]);
    expect(notices()).toContainEqual(["success", `${name} installed successfully`]);
  });

  it("that fails leaves the installation a success", async () => {
    const { id, name } = useModelStore.getState().allModels[0];
    await net().setFault(feedbackPath, { status: 500, times: 1 });
    await installModel(id, facts, testQueryClient());
    await until("the feedback", async () => (await feedbacks()).length > 0);
    expect(await feedbacks()).toEqual([[500, id]]);
    expect(notices()).toEqual([["success", `${name} installed successfully`]]);
    expect(useModelStore.getState().allModels[0]).toMatchObject({ isDownloading: false, downloadError: undefined });
  });
});
