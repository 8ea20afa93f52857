import { Outlet } from "react-router";

import { ErrorDiagnosis } from "../pages/diagnosis/ErrorDiagnosis";
import { Sidebar } from "../pages/frame/Sidebar";

// The main area: the menu column and the page chosen in it.
export function MainPageLayout() {
  return (
    <div className="flex h-full">
      <Sidebar />
      <main className="min-w-0 flex-1 overflow-auto bg-surface">
        <Outlet />
      </main>
      <ErrorDiagnosis />
    </div>
  );
}
