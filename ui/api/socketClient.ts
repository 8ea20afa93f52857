// One Socket.IO connection to one of the network's socket services, with
// the page's credentials and the device token in its connect packet.
import { io, type Socket } from "socket.io-client";

import { useAppStore } from "../state/appStore";
import { envConfig } from "./config";
import { checkTransport } from "./transport";

export interface SocketAuth {
  service: string;
  username: string;
  password: string;
  deviceToken: string | null;
}

// Every header value is written except the device token's.
export function loggedHeaders(headers: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(headers).filter(([name]) => name.toLowerCase() !== "device-token"));
}

export class SocketClient {
  readonly socket: Socket;

  constructor(url: string, username: string, password: string, autoConnect = true, extraHeaders: Record<string, string> = {}) {
    console.log("[WS] Extra headers", loggedHeaders(extraHeaders));
    checkTransport(url);
    const auth: SocketAuth = {
      service: envConfig().ACCOUNT_SERVICE_NAME,
      username,
      password,
      deviceToken: useAppStore.getState().device,
    };
    this.socket = io(url, {
      path: "/socket.io",
      transports: ["polling", "websocket"],
      extraHeaders,
      transportOptions: { polling: { extraHeaders } },
      autoConnect,
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: 1000,
      reconnectionDelayMax: 5000,
      randomizationFactor: 0.5,
      timeout: 20000,
      auth,
      // Each client has a connection of its own.
      forceNew: true,
    });
    if (autoConnect) console.log("[WS] Connecting to", url);
  }
}
