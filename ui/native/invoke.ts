// The one call primitive into the native half: a command name and one
// camelCase argument object; settles with the command's value or rejects with
// its error text (a plain string).

interface ShellBridge {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, callback: (event: { event: string; payload: unknown }) => void): Promise<() => Promise<unknown>>;
}

declare global {
  interface Window {
    __zeva_ipc?: ShellBridge;
  }
}

function bridge(): ShellBridge {
  const b = window.__zeva_ipc;
  if (!b) throw "The native bridge is not available";
  return b;
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(cmd, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}

export type UnlistenFn = () => Promise<unknown>;

export function listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  try {
    return bridge().listen(event, (e) => handler(e.payload as T));
  } catch (e) {
    return Promise.reject(e);
  }
}
