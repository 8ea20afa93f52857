import * as Sentry from "@sentry/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { initialAppState, useAppStore } from "../state/appStore";
import { startTestReports } from "../test/reportCapture";
import { forkScope } from "./reportClient";
import { clearJobScope, jobBreadcrumb, jobReportText, sendJobFailureReport } from "./jobFailureReport";
import { openInstallReport } from "./installReport";

const { events } = startTestReports();
const secrets = ["member-token-123456", "device-token-654321", "socket-secret-1", "socket-secret-2", "api-key-secret"];

const job = {
  id: "job-9",
  title: "Text runner",
  dockerConfig: { image: "127.0.0.1:5000/zeva/text-runner:1", env: ["PROMPT=hi", "HF_TOKEN=hf_secret_value", "EMPTY="] },
};
const model = {
  id: "mdl-1",
  name: "Text runner",
  dockerName: "127.0.0.1:5000/zeva/text-runner:2",
  prevDockerName: "127.0.0.1:5000/zeva/text-runner:1",
  isOutOfDate: true,
  isDiscontinued: false,
};

async function nextEvent(count: number): Promise<Sentry.Event> {
  await vi.waitFor(() => expect(events.length).toBe(count), { timeout: 2000 });
  return events[count - 1];
}

function expectNoSecrets(event: Sentry.Event) {
  const text = JSON.stringify(event);
  for (const s of [...secrets, "hf_secret_value"]) expect(text).not.toContain(s);
}

describe("the page's crash reports", () => {
  beforeEach(() => {
    useAppStore.setState({ ...initialAppState, accessToken: "member-token-123456", device: "device-token-654321" });
  });

  it("keep console breadcrumbs of level error only and never a secret", async () => {
    const before = events.length;
    console.log("a log line");
    console.warn("a warning");
    console.error("an error line with member-token-123456");
    Sentry.captureException(new Error("failed with Bearer member-token-123456 and device-token-654321"));
    const event = await nextEvent(before + 1);
    const consoleCrumbs = (event.breadcrumbs ?? []).filter((b) => b.category === "console");
    expect(consoleCrumbs.map((b) => b.level)).toEqual(["error"]);
    expect(event.environment).toBe("PRODUCTION");
    expect(event.release).toBeUndefined();
    expectNoSecrets(event);
  });

  it("send one job failure report with its tags, grouping key, names of the environment and the job's breadcrumbs", async () => {
    const before = events.length;
    const scope = forkScope();
    jobBreadcrumb(scope, "Started job job-9");
    jobBreadcrumb(scope, "Running container for job job-9");
    const text = jobReportText(new Error("No output found"), { message: "CUDA out of memory", error: "OOM" });
    sendJobFailureReport(scope, job, text);
    const event = await nextEvent(before + 1);
    expect(event.message).toBe("[OOM] CUDA out of memory");
    expect(event.level).toBe("error");
    expect(event.exception?.values?.[0]).toMatchObject({ type: "Run 127.0.0.1:5000/zeva/text-runner:1 failed", value: text });
    expect(event.tags).toMatchObject({ name: "Text runner", dockerImage: job.dockerConfig.image, type: "job_failure" });
    expect(event.extra).toMatchObject({
      title: "Text runner",
      jobId: "job-9",
      dockerImage: job.dockerConfig.image,
      dockerEnv: ["PROMPT", "HF_TOKEN", "EMPTY"],
      error: text,
    });
    expect(event.fingerprint).toEqual(["job_failure", job.dockerConfig.image, text]);
    const jobCrumbs = (event.breadcrumbs ?? []).filter((b) => b.category === "job");
    expect(jobCrumbs.map((b) => [b.message, b.level])).toEqual([
      ["Started job job-9", "info"],
      ["Running container for job job-9", "info"],
    ]);
    expectNoSecrets(event);
    // The job's tags stay in its scope.
    Sentry.captureMessage("later");
    const later = await nextEvent(before + 2);
    expect(later.tags?.type).toBeUndefined();
    expect((later.breadcrumbs ?? []).filter((b) => b.category === "job")).toEqual([]);
  });

  it("send nothing for a job that succeeded and leave its scope empty", async () => {
    const scope = forkScope();
    jobBreadcrumb(scope, "Started job job-10");
    jobBreadcrumb(scope, "Completing job job-10");
    clearJobScope(scope);
    expect(scope.getScopeData().breadcrumbs).toEqual([]);
    await Sentry.flush(200);
    expect(events.some((e) => JSON.stringify(e).includes("job-10"))).toBe(false);
  });

  it("report a model installation that succeeded at level info and one that failed as an error", async () => {
    const before = events.length;
    const facts = { systemInfo: { total_ram: 16384 }, gpusInfo: [{ name: "GPU" }] };
    openInstallReport(forkScope(), model, facts).succeeded();
    const ok = await nextEvent(before + 1);
    expect(ok.message).toBe("Model installed successfully");
    expect(ok.level).toBe("info");
    expect(ok.transaction).toBe("Install Model");
    expect(ok.fingerprint).toEqual(["update", "mdl-1", model.dockerName]);
    expect(ok.tags).toMatchObject({
      model_id: "mdl-1",
      model_name: "Text runner",
      model_docker_name: model.dockerName,
      model_prev_docker_name: model.prevDockerName,
      model_is_out_of_date: "true",
      model_is_discontinued: "false",
    });
    expect(ok.extra).toMatchObject({ model, system_info: facts.systemInfo, gpus_info: facts.gpusInfo });

    const fresh = { ...model, isOutOfDate: false };
    openInstallReport(forkScope(), fresh, facts).failed(new Error("pull refused"), {
      systemInfo: { total_ram: 1 },
      gpusInfo: [],
    });
    const failed = await nextEvent(before + 2);
    expect(failed.level).toBe("error");
    expect(failed.exception?.values?.[0]?.value).toBe("pull refused");
    expect(failed.fingerprint).toEqual(["install", "mdl-1", model.dockerName]);
    expect(failed.transaction).toBe("Install Model");
    expect(failed.extra).toMatchObject({ system_info: { total_ram: 1 }, gpus_info: [] });
    expect(failed.extra?.error).toBeTruthy();
    for (const e of [ok, failed]) expectNoSecrets(e);
  });
});
