import { lazy, Suspense } from "react";
import { Route, Routes } from "react-router";

import { AskPopup } from "../../components/AskPopup";
import { GA4HeartbeatTracker } from "../../reports/GA4HeartbeatTracker";
import { Layout } from "../startup/Layout";
import { LanguagePopup } from "./LanguagePopup";
import { LoadingPage } from "./LoadingPage";
import { MainIndexPage } from "./MainIndexPage";
import { NotificationArea } from "./NotificationArea";
import { SystemTray } from "./SystemTray";
import { useCloseQuestion } from "./useCloseQuestion";

// Each screen loads with its own scripts, so the first screen needs only
// what it shows.
const LoginPage = lazy(() => import("../login/LoginPage").then((m) => ({ default: m.LoginPage })));
const MainPageLayout = lazy(() => import("../main/MainPageLayout").then((m) => ({ default: m.MainPageLayout })));
const TrainAIPage = lazy(() => import("../train/TrainAIPage").then((m) => ({ default: m.TrainAIPage })));
const ModelManagerPage = lazy(() => import("../../models/ModelManagerPage").then((m) => ({ default: m.ModelManagerPage })));
const SettingsPage = lazy(() => import("../settings/SettingsPage").then((m) => ({ default: m.SettingsPage })));

// The root of the page: the route table and the parts that exist whatever
// the screen.
export function AppRoutes() {
  useCloseQuestion();
  return (
    <>
      <Suspense fallback={<LoadingPage />}>
        <Routes>
          <Route path="/" element={<Layout />}>
            <Route path="login">
              <Route path="qr" element={<LoginPage />} />
            </Route>
            <Route path="main" element={<MainPageLayout />}>
              <Route index element={<MainIndexPage />} />
              <Route path="train-ai" element={<TrainAIPage />} />
              <Route path="manage-models" element={<ModelManagerPage />} />
              <Route path="settings" element={<SettingsPage />} />
            </Route>
          </Route>
        </Routes>
      </Suspense>
      <LanguagePopup />
      <SystemTray />
      <AskPopup />
      <GA4HeartbeatTracker />
      <NotificationArea />
    </>
  );
}
