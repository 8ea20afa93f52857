import { lazy, Suspense, useEffect, useLayoutEffect, useRef } from "react";
import { Outlet, useNavigate } from "react-router";

import { mainWindow } from "../../native/shell";
import { reportClient } from "../../reports/lateReports";
import { useReportUser } from "../../reports/reportUser";
import { useAnalyticsStart } from "../../reports/useAnalyticsStart";
import { useAppStore } from "../../state/appStore";
import { LoadingPage } from "../frame/LoadingPage";
import { afterFirstPaint } from "./afterFirstPaint";
import { pageStart } from "./pageStart";
import { usePrepareApp } from "./usePrepareApp";

// The update checker starts after the start-up sequence: its script need not
// hold up the first screen.
const CheckAndDownloadUpdate = lazy(() =>
  import("../update/CheckAndDownloadUpdate").then((m) => ({ default: m.CheckAndDownloadUpdate })),
);

// The root route: shows the window, prepares the page, then routes by the
// signed-in member.
export function Layout() {
  // The router gives a new navigate function at every change of place; the
  // routing below must follow the member, not each move inside the page.
  const navigateNow = useNavigate();
  const navigate = useRef(navigateNow);
  navigate.current = navigateNow;
  const { isLoading } = usePrepareApp();
  const memberInfo = useAppStore((state) => state.memberInfo);
  const device = useAppStore((state) => state.device);
  useReportUser();
  useAnalyticsStart(isLoading);

  useLayoutEffect(() => {
    // The window is created hidden: show it at once, as the first screen is
    // committed rather than after its paint, focus it 100 ms later.
    mainWindow.show().catch((e) => console.error("error", e));
    pageStart.shown();
    const focus = setTimeout(() => void mainWindow.setFocus().catch((e) => console.error("error", e)), 100);
    // The crash-report client need not hold up the first screen.
    afterFirstPaint(() => void reportClient().catch((e) => console.error("error", e)));
    return () => clearTimeout(focus);
  }, []);

  useEffect(() => {
    if (isLoading) return;
    void navigate.current(memberInfo ? "/main/train-ai" : "/login/qr", { replace: true });
  }, [isLoading, memberInfo]);

  useEffect(() => {
    if (!isLoading && !device) console.log("device", "");
  }, [isLoading, device]);

  if (isLoading) return <LoadingPage />;
  return (
    <>
      <Outlet />
      <Suspense fallback={null}>
        <CheckAndDownloadUpdate />
      </Suspense>
    </>
  );
}
