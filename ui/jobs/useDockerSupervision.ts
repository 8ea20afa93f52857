// Starts Docker once, pings the engine on a fixed period and answers its
// status; removes the job containers left over whenever Docker turns ready.
import { useEffect, useRef, useState } from "react";

import { nativeCommands } from "../native/commands";
import { useJobStore } from "../state/jobStore";
import { removeAllJobContainers } from "./JobConsumer";
import type { DockerStatus } from "./jobLoopStatus";
import { jobTimings } from "./jobTimings";

export function useDockerSupervision(): DockerStatus {
  const [status, setStatus] = useState<DockerStatus>("loading");
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    nativeCommands.docker.configAndStart().catch((e) => console.error("[Docker] start", e));
  }, []);

  useEffect(() => {
    let shown = true;
    const ping = () =>
      nativeCommands.docker.ping().then(
        () => shown && setStatus("ready"),
        () => shown && setStatus("error"),
      );
    void ping();
    const timer = setInterval(() => void ping(), jobTimings.dockerPingMs);
    return () => {
      shown = false;
      clearInterval(timer);
    };
  }, []);

  useEffect(() => {
    const { addLog } = useJobStore.getState();
    if (status === "ready") {
      // Never the running job's container: that removal waits for its end.
      removeAllJobContainers();
      addLog({ message: "[Docker] Docker is ready, ready to start jobs", level: "info" });
    } else if (status === "error") {
      addLog({ message: "[Docker] Docker is not ready", level: "error" });
    } else {
      addLog({ message: "[Docker] Waiting for Docker to be ready...", level: "info" });
    }
  }, [status]);

  return status;
}
