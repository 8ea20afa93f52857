import { useTranslation } from "react-i18next";

import { AnimationPing } from "../../../components/AnimationPing";
import { CloudComputingIcon, DockerIcon, DocumentIcon } from "../../../components/icons";
import { Switch } from "../../../components/Switch";
import { useJobStore } from "../../../state/jobStore";
import { useMainPageContext } from "../../main/MainPageContext";
import { TrainRadar } from "../TrainRadar";
import { ListPendingJobs } from "./ListPendingJobs";
import { dockerLight, serverLight } from "./statusLights";

// The lower half of the train page: connection lights, the auto-run switch,
// the reward history and the job queue.
export function JobPanel({ onShowRewardHistoryModal }: { onShowRewardHistoryModal: () => void }) {
  const { t } = useTranslation();
  const { dockerStatus, cloudComputingStatus } = useMainPageContext();
  const autoRun = useJobStore((state) => state.isAutoRunningEnabled);
  const setAutoRun = useJobStore((state) => state.setIsAutoRunningEnabled);
  const server = serverLight(cloudComputingStatus);
  const docker = dockerLight(dockerStatus);

  return (
    <section data-testid="job-panel" className="flex h-full min-h-0 flex-col">
      <header className="flex items-center justify-between bg-white/70 p-4 backdrop-blur">
        <div className="flex items-center gap-8 text-xs">
          <h2 className="font-medium tracking-wide text-ink uppercase">{t("common.label.ai_on_edge_computing")}</h2>
          <span data-testid="server-light" data-state={cloudComputingStatus} className="flex items-center gap-1.5 text-ink-light">
            <CloudComputingIcon width={12} height={12} className="text-ink" />
            <AnimationPing isLoading={false} isError={server.isError} />
            {t(server.label)}
          </span>
          <span data-testid="docker-light" data-state={dockerStatus} className="flex items-center gap-1.5 text-ink-light">
            <DockerIcon width={20} height={20} className="text-[#1D63ED]" />
            <AnimationPing isLoading={docker.isLoading} isError={docker.isError} />
            {t(docker.label)}
          </span>
        </div>
        <div className="flex items-center gap-6">
          <label className="flex items-center gap-2 text-xs text-ink">
            <Switch checked={autoRun} onChange={() => setAutoRun(!autoRun)} label={t("common.label.auto")} />
            {t("common.label.auto")}
          </label>
          <button
            type="button"
            aria-label={t("train.label.reward_history")}
            data-testid="reward-history-button"
            onClick={onShowRewardHistoryModal}
            className="text-ink/70 hover:text-ink"
          >
            <DocumentIcon width={20} height={20} />
          </button>
        </div>
      </header>
      <div className="flex min-h-0 flex-1 items-center gap-4 overflow-hidden pl-6">
        <TrainRadar />
        <div className="h-full min-w-0 flex-1">
          <ListPendingJobs />
        </div>
      </div>
    </section>
  );
}
