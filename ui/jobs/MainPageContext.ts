// What the main layout shares with the pages inside it.
import { createContext, useContext } from "react";

export type DockerStatus = "loading" | "ready" | "error";
export type CloudComputingStatus = "disconnected" | "connected" | "error";

export interface MainPageContextValue {
  dockerStatus: DockerStatus;
  cloudComputingStatus: CloudComputingStatus;
}

export const MainPageContext = createContext<MainPageContextValue>({
  dockerStatus: "loading",
  cloudComputingStatus: "disconnected",
});

export const useMainPageContext = () => useContext(MainPageContext);
