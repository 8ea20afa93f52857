// The login socket of one QR view: opened at mount, closed at unmount; a
// scanned code arrives as "login_qr_response" with the member's token.
import { useEffect, useRef } from "react";

import { envConfig } from "../../api/config";
import { SocketClient } from "../../jobs/SocketClient";

export function useLoginSocket(onToken: (payload: unknown) => void) {
  const handler = useRef(onToken);
  handler.current = onToken;

  useEffect(() => {
    let client: SocketClient;
    try {
      const config = envConfig();
      client = new SocketClient(config.APP_SOCKET_URL, config.APP_SOCKET_USERNAME, config.APP_SOCKET_PASSWORD);
    } catch (error) {
      console.error("error", error);
      return;
    }
    const { socket } = client;
    const onConnect = () => console.log("connected");
    const onDisconnect = () => console.log("disconnected");
    const onError = (error: unknown) => console.log("error", error);
    const onResponse = (payload: unknown) => handler.current(payload);
    socket.on("connect", onConnect);
    socket.on("disconnect", onDisconnect);
    socket.on("error", onError);
    socket.on("login_qr_response", onResponse);
    return () => {
      socket.off("connect", onConnect);
      socket.off("disconnect", onDisconnect);
      socket.off("error", onError);
      socket.off("login_qr_response", onResponse);
      // Nothing else uses this connection.
      client.disconnect();
    };
  }, []);
}
