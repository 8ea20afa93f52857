import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";

import { useModelStore } from "../../../models/modelStore";
import { useJobStore } from "../../../state/jobStore";
import { CurrentRunningJob } from "./CurrentRunningJob";
import { EmptyJob } from "./EmptyJob";
import { placeholderCount, queueView } from "./jobPanelRules";
import { ListPendingJobItem } from "./ListPendingJobItem";
import { ListPendingJobItemPlaceholder } from "./ListPendingJobItemPlaceholder";

// The queue as a row of cards, or why it is empty.
export function ListPendingJobs() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const pendingJobs = useJobStore((state) => state.pendingJobs);
  const currentJobId = useJobStore((state) => state.currentJob?.id);
  const autoRun = useJobStore((state) => state.isAutoRunningEnabled);
  const installedModels = useModelStore((state) => state.getInstalledModelTypes().length);
  const placeholders = useMemo(
    () => Array.from({ length: placeholderCount(pendingJobs.length) }, () => Math.random()),
    [pendingJobs.length],
  );

  const view = queueView(pendingJobs.length, installedModels, autoRun);
  if (view === "install-model") {
    return (
      <EmptyJob
        message={t("train.label.you_must_install_at_least_one_model")}
        actionMessage={t("train.label.install_now")}
        onAction={() => void navigate("/main/manage-models")}
      />
    );
  }
  if (view === "auto-run-off") return <EmptyJob message={t("train.label.you_have_disabled_auto_run_jobs")} />;

  return (
    <div data-testid="job-queue" className="no-scrollbar flex h-full gap-3 overflow-x-auto px-3 py-4">
      {pendingJobs.map((job) =>
        job.id === currentJobId ? <CurrentRunningJob key={job.id} job={job} /> : <ListPendingJobItem key={job.id} job={job} />,
      )}
      {placeholders.map((id) => (
        <ListPendingJobItemPlaceholder key={id} />
      ))}
    </div>
  );
}
