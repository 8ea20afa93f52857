// A stand-in of the shell's bridge for component and unit tests: records
// every call and answers from a table of handlers.
type Handler = (args: Record<string, unknown>) => unknown;

export interface BridgeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export function installBridge(handlers: Record<string, Handler> = {}) {
  const calls: BridgeCall[] = [];
  const listeners = new Map<string, ((event: { event: string; payload: unknown }) => void)[]>();
  window.__zeva_ipc = {
    invoke: async (cmd: string, args: unknown = {}) => {
      const record = JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>;
      calls.push({ cmd, args: record });
      const handler = handlers[cmd];
      if (!handler) return null;
      return handler(record);
    },
    listen: async (event, callback) => {
      listeners.set(event, [...(listeners.get(event) ?? []), callback]);
      return async () => {
        listeners.set(
          event,
          (listeners.get(event) ?? []).filter((c) => c !== callback),
        );
      };
    },
  };
  const emit = (event: string, payload: unknown) => {
    for (const callback of listeners.get(event) ?? []) callback({ event, payload });
  };
  return { calls, emit, listeners };
}
