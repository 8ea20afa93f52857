import { useQueryClient } from "@tanstack/react-query";
import { useLayoutEffect, useMemo } from "react";
import { Navigate, Outlet } from "react-router";

import { useGetMemberBalance } from "../../api/memberBalance";
import { exposeJobLoopToAutomation } from "../../jobs/automationView";
import { installDockerLogs, removeDockerLogs } from "../../jobs/dockerLogs";
import { startJobConsumer } from "../../jobs/JobConsumer";
import { enabledModelTypes, isDefaultModelReady, useJobModels } from "../../jobs/jobModels";
import { applyTestPeriods } from "../../jobs/testPeriods";
import { useDockerSupervision } from "../../jobs/useDockerSupervision";
import { useJobSocket } from "../../jobs/useJobSocket";
import { useStartJobPoll } from "../../jobs/useStartJobPoll";
import { useUpdateHoldLine } from "../../jobs/useUpdateHoldLine";
import { defaultModelId } from "../../models/defaultModel";
import { DockerPullingLogs } from "../../models/DockerPullingLogs";
import { FirstInstallTour } from "../../models/tour/FirstInstallTour";
import { useAppStore } from "../../state/appStore";
import { useJobStore } from "../../state/jobStore";
import { ErrorDiagnosis } from "../diagnosis/ErrorDiagnosis";
import { Sidebar } from "../frame/Sidebar";
import { ProfilePopup } from "../profile/ProfilePopup";
import { MainPageContext } from "./MainPageContext";

// The job loop's settings of a test run and its view for the automation
// session are set once, when the job loop's scripts load.
applyTestPeriods();
exposeJobLoopToAutomation();

// The frame of every signed-in page; while it is shown it supervises Docker
// and keeps the job queue supplied from the job socket and the start-job
// poll.
function JobLoopFrame() {
  // The consumer runs the queue from the first paint on, with this frame's
  // query cache.
  const queryClient = useQueryClient();
  useLayoutEffect(() => startJobConsumer(queryClient), [queryClient]);
  // Container lines reach the log from the first paint on.
  useLayoutEffect(() => {
    installDockerLogs();
    return removeDockerLogs;
  }, []);
  const isAutoRunningEnabled = useJobStore((s) => s.isAutoRunningEnabled);
  const hasPendingUpdateInstall = useAppStore((s) => s.hasPendingUpdateInstall);
  const { models, listLoaded } = useJobModels();
  const dockerStatus = useDockerSupervision();
  const canReceiveJobs = isAutoRunningEnabled && dockerStatus === "ready" && listLoaded && !hasPendingUpdateInstall;
  const types = useMemo(() => enabledModelTypes(models), [models]);
  const defaultReady = isDefaultModelReady(models, defaultModelId());
  const cloudComputingStatus = useJobSocket(canReceiveJobs, types);
  useStartJobPoll(canReceiveJobs, defaultReady);
  useUpdateHoldLine(hasPendingUpdateInstall !== null);
  useGetMemberBalance();
  const context = useMemo(() => ({ dockerStatus, cloudComputingStatus }), [dockerStatus, cloudComputingStatus]);

  return (
    <MainPageContext.Provider value={context}>
      <div className="grid h-full grid-cols-[64px_1fr] bg-[#D9E2F6]">
        <Sidebar />
        {/* Contained, so that a change of layout inside a page (a card's
            install control, the tab counts) is laid out and repainted inside
            the page alone: without it the web view repaints the whole page
            area for it, 60-100 ms of the page's thread where it paints in
            software. Overlays of the pages are drawn outside it (portals). */}
        <main className="min-w-0 overflow-auto contain-strict">
          <Outlet />
        </main>
      </div>
      <DockerPullingLogs />
      <FirstInstallTour />
      <ProfilePopup />
      <ErrorDiagnosis />
    </MainPageContext.Provider>
  );
}

export function MainPageLayout() {
  const memberInfo = useAppStore((s) => s.memberInfo);
  if (!memberInfo) return <Navigate to="/login/qr" replace />;
  return <JobLoopFrame />;
}
