// The diagnosis' flags: the web view's network state, the Docker-installed
// answer and, while Docker's state is "error", why the engine does not
// answer (each at mount, every 10 s, and at once after each change of the
// Docker state), and the start of Docker with its starting flag.
import { useEffect, useReducer, useRef } from "react";

import type { DockerStatus } from "../../jobs/jobLoopStatus";
import { nativeCommands } from "../../native/commands";
import { initialFlags, nextFlags } from "./diagnosisRules";

export const diagnosisTimes = { installedCheck: 10_000, startSettle: 5_000 };

export function useDiagnosis(dockerStatus: DockerStatus) {
  const [flags, dispatch] = useReducer(nextFlags, navigator.onLine, initialFlags);
  const mounted = useRef(true);
  const settleTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    mounted.current = true;
    const online = () => dispatch({ type: "online", value: true });
    const offline = () => dispatch({ type: "online", value: false });
    window.addEventListener("online", online);
    window.addEventListener("offline", offline);
    return () => {
      mounted.current = false;
      clearTimeout(settleTimer.current);
      window.removeEventListener("online", online);
      window.removeEventListener("offline", offline);
    };
  }, []);

  useEffect(() => {
    dispatch({ type: "docker-status", status: dockerStatus });
    let live = true;
    // A failed check leaves its flag as it was.
    const check = () => {
      void nativeCommands.docker.isInstalled().then(
        (value) => {
          if (live) dispatch({ type: "installed", value: value === true });
        },
        () => {},
      );
      if (dockerStatus !== "error") return;
      void nativeCommands.docker.engineProblem().then(
        (value) => {
          if (live) dispatch({ type: "engine-problem", value: value ?? null });
        },
        () => {},
      );
    };
    check();
    const timer = setInterval(check, diagnosisTimes.installedCheck);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [dockerStatus]);

  // A failure is left to reach the report client; the native side has put
  // its text into the job log.
  const startDocker = async () => {
    dispatch({ type: "start-pressed" });
    await nativeCommands.docker.configAndStart();
    clearTimeout(settleTimer.current);
    settleTimer.current = setTimeout(() => {
      if (mounted.current) dispatch({ type: "start-settled" });
    }, diagnosisTimes.startSettle);
  };

  return {
    flags,
    open: () => dispatch({ type: "open" }),
    close: () => dispatch({ type: "close" }),
    startDocker,
  };
}
