// The network's job socket: connected while the computer can receive jobs,
// told the enabled model types after every connection and every change.
import { useEffect, useRef, useState } from "react";

import { envConfig } from "../api/config";
import { useAppStore } from "../state/appStore";
import { useJobStore } from "../state/jobStore";
import type { CloudComputingStatus } from "./jobLoopStatus";
import { SocketClient } from "./SocketClient";
import { jobSocketHeaders, registration } from "./jobSocketMessages";
import { receiveOrder } from "./newOrder";

const log = (message: string, level: "info" | "warning" | "error") =>
  useJobStore.getState().addLog({ message: `[WS] ${message}`, level });

// Answers the JSON text of the types told.
function register(client: SocketClient, types: string[]): string {
  const { payload, line } = registration(types);
  console.log("[WS] Registering models", payload);
  log(line, "info");
  client.socket.emit("register", payload);
  return JSON.stringify(types);
}

export function useJobSocket(canReceiveJobs: boolean, enabledModelTypes: string[]): CloudComputingStatus {
  const device = useAppStore((s) => s.device);
  const identifierForVendor = useAppStore((s) => s.deviceInfo?.identifierForVendor);
  const appVersion = useAppStore((s) => s.appVersion);
  const [status, setStatus] = useState<CloudComputingStatus>("disconnected");
  const [client, setClient] = useState<SocketClient | null>(null);
  const types = useRef(enabledModelTypes);
  types.current = enabledModelTypes;
  const typesText = JSON.stringify(enabledModelTypes);
  // The types told on the current connection; null while not connected.
  const told = useRef<string | null>(null);

  useEffect(() => {
    const env = envConfig();
    let made: SocketClient;
    try {
      made = new SocketClient(
        env.JOB_LOG_SOCKET_URL,
        env.JOB_LOG_SOCKET_USERNAME,
        env.JOB_LOG_SOCKET_PASSWORD,
        false,
        jobSocketHeaders(device, identifierForVendor, appVersion),
      );
    } catch (e) {
      console.error("[WS] The job socket cannot be made", e);
      log(`The job socket cannot be made: ${e instanceof Error ? e.message : String(e)}`, "error");
      return;
    }
    setClient(made);
    return () => {
      made.disconnect();
      setClient(null);
    };
  }, [device, identifierForVendor, appVersion]);

  useEffect(() => {
    if (!client || !canReceiveJobs) return;
    const { socket } = client;
    const onConnect = () => {
      setStatus("connected");
      log("Connected to server", "info");
      told.current = register(client, types.current);
    };
    const onDisconnect = () => {
      told.current = null;
      setStatus("disconnected");
      log("Disconnected from server", "warning");
    };
    const onError = (data: { message?: string } | undefined) => {
      setStatus("error");
      log(`Error while connecting to server ${String(data?.message ?? "")}`, "error");
    };
    socket.on("connect", onConnect);
    socket.on("disconnect", onDisconnect);
    socket.on("error", onError);
    socket.on("new_order", receiveOrder);
    client.connect();
    return () => {
      // Raises "disconnect" while the handlers are still attached.
      client.disconnect();
      socket.off("connect", onConnect);
      socket.off("disconnect", onDisconnect);
      socket.off("error", onError);
      socket.off("new_order", receiveOrder);
      told.current = null;
    };
  }, [client, canReceiveJobs]);

  // A change of the enabled models while connected is told at once, also
  // one that lands in the same render as the connection: the types told on
  // connecting are compared, not the ones the render had before.
  useEffect(() => {
    if (!client?.socket.connected || !canReceiveJobs || told.current === null) return;
    if (told.current !== typesText) told.current = register(client, types.current);
  }, [client, canReceiveJobs, typesText, status]);

  return status;
}
