import { useState } from "react";

import { FadingWrapper } from "../../components/FadingWrapper";
import { BalanceCard } from "./BalanceCard";
import { ComputerInfo } from "./ComputerInfo";
import { JobLogColumn } from "./JobLogColumn";
import { RewardHistoryModal } from "./history/RewardHistoryModal";
import { JobPanel } from "./jobs/JobPanel";
import { TrainingVideo } from "./TrainingVideo";

// The machine at work: balance, hardware, the training clip under the job
// log, and the job queue.
export function TrainAIPage() {
  const [historyOpen, setHistoryOpen] = useState(false);
  return (
    <FadingWrapper className="grid h-full grid-rows-[6.1fr_3.9fr] overflow-hidden">
      <section
        className="grid min-h-0 grid-cols-[1fr_2.25fr] bg-cover bg-top"
        style={{ backgroundImage: "url(/assets/images/background/background-train-page.png)" }}
      >
        <div className="min-h-0 p-4 pr-0">
          <div className="flex max-h-full flex-col gap-3 overflow-hidden rounded-2xl bg-white/45 p-3 shadow-[0_2px_16px_rgba(141,56,253,0.08)] backdrop-blur-sm">
            <BalanceCard />
            <ComputerInfo />
          </div>
        </div>
        <div className="relative mx-auto flex h-full min-h-0 w-full max-w-[450px] items-center justify-center overflow-hidden">
          <TrainingVideo />
          <JobLogColumn />
        </div>
      </section>
      <div className="min-h-0 border-t border-white/60 bg-white/40">
        <JobPanel onShowRewardHistoryModal={() => setHistoryOpen(true)} />
      </div>
      <RewardHistoryModal isOpen={historyOpen} onClose={() => setHistoryOpen(false)} />
    </FadingWrapper>
  );
}
