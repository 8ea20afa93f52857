import "@testing-library/jest-dom/vitest";

// jsdom draws nothing: a canvas answers a context whose every member is a
// no-op, so the animation player can load.
Object.defineProperty(HTMLCanvasElement.prototype, "getContext", {
  configurable: true,
  value: () =>
    new Proxy({} as Record<string | symbol, unknown>, {
      get: (target, key) => (key in target ? target[key] : () => undefined),
      set: (target, key, value) => {
        target[key] = value;
        return true;
      },
    }),
});
