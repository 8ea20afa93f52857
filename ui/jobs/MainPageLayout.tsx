import { Outlet } from "react-router";

import { DockerPullingLogs } from "../models/DockerPullingLogs";
import { FirstInstallTour } from "../models/tour/FirstInstallTour";
import { Sidebar } from "../pages/frame/Sidebar";
import { ProfilePopup } from "../pages/profile/ProfilePopup";

// The main area: the menu column and the page chosen in it.
export function MainPageLayout() {
  return (
    <div className="flex h-full">
      <DockerPullingLogs />
      <Sidebar />
      <main className="min-w-0 flex-1 overflow-auto bg-surface">
        <Outlet />
      </main>
      <FirstInstallTour />
      <ProfilePopup />
    </div>
  );
}
