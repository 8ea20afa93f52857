// What the main area shares with the pages inside it: the Docker state from
// its ping and the state of the job socket.
import { createContext, useContext } from "react";

import type { CloudComputingStatus, DockerStatus } from "../../jobs/jobLoopStatus";

export interface MainPageContextValue {
  dockerStatus: DockerStatus;
  cloudComputingStatus: CloudComputingStatus;
}

export const MainPageContext = createContext<MainPageContextValue>({
  dockerStatus: "loading",
  cloudComputingStatus: "disconnected",
});

export const useMainPageContext = () => useContext(MainPageContext);
