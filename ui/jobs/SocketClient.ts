// One Socket.IO connection to one of the network's socket services, with the
// page's credentials and the device token, reconnecting without end.
import { type Socket, io } from "socket.io-client";

import { envConfig } from "../api/config";
import { checkTransport } from "../api/transport";
import { useAppStore } from "../state/appStore";

export const reconnection = {
  delayMs: 1000,
  delayMaxMs: 5000,
  randomization: 0.5,
  connectTimeoutMs: 20000,
};

// The wait before attempt n + 1 (n attempts already made): 1000 × 2^n, varied
// by up to half up or down, then capped.
export function reconnectDelay(attempts: number, random: () => number = Math.random): number {
  const base = reconnection.delayMs * 2 ** attempts;
  const varied = base + (random() * 2 - 1) * reconnection.randomization * base;
  return Math.min(Math.max(0, Math.floor(varied)), reconnection.delayMaxMs);
}

// The headers as written to the console: the device token never.
export function loggedHeaders(headers: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(headers).filter(([name]) => name.toLowerCase() !== "device-token"));
}

export class SocketClient {
  readonly socket: Socket;
  // Set by the owner's connect, cleared by its disconnect: only then does a
  // refused connect packet lead to another attempt.
  private wanted = false;
  private attempts = 0;
  private retry: ReturnType<typeof setTimeout> | null = null;

  constructor(url: string, username: string, password: string, autoConnect = true, extraHeaders: Record<string, string> = {}) {
    console.log("[WS] Extra headers", loggedHeaders(extraHeaders));
    checkTransport(url);
    const auth = {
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
      autoConnect: false,
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: reconnection.delayMs,
      reconnectionDelayMax: reconnection.delayMaxMs,
      randomizationFactor: reconnection.randomization,
      timeout: reconnection.connectTimeoutMs,
      // A connection of its own, never shared with another client.
      forceNew: true,
      multiplex: false,
      auth,
    });
    this.socket.on("connect", () => {
      this.attempts = 0;
    });
    this.socket.on("connect_error", () => this.afterFailedAttempt());
    // A service that closes the connection itself is not reconnected by the
    // library either.
    this.socket.on("disconnect", (reason) => {
      if (reason === "io server disconnect") this.afterFailedAttempt();
    });
    if (autoConnect) {
      console.log("[WS] Connecting to", url);
      this.connect();
    }
  }

  connect(): void {
    this.wanted = true;
    this.socket.connect();
  }

  disconnect(): void {
    this.wanted = false;
    if (this.retry !== null) clearTimeout(this.retry);
    this.retry = null;
    this.socket.disconnect();
  }

  // The library retries by itself while the service cannot be reached, but
  // not after the service refused the connect packet or closed the
  // connection: then we try again after the reconnection delay.
  private afterFailedAttempt(): void {
    if (this.socket.active || !this.wanted || this.retry !== null) return;
    const delay = reconnectDelay(this.attempts++);
    this.retry = setTimeout(() => {
      this.retry = null;
      if (this.wanted && !this.socket.connected) this.socket.connect();
    }, delay);
  }
}
