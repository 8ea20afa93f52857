import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";

// jsdom draws nothing: a canvas answers a context whose every member is a
// no-op, so the animation player can load.
Object.defineProperty(HTMLCanvasElement.prototype, "getContext", {
  configurable: true,
  value: () =>
    new Proxy<Record<string | symbol, unknown>>(
      {},
      {
        get: (target, key) => (key in target ? target[key] : () => undefined),
        set: (target, key, value) => {
          target[key] = value;
          return true;
        },
      },
    ),
});

// The wait of findBy…/waitFor is a bound on a loaded machine, not a figure of
// the page: on two busy cores a screen that takes 1 s (the library's default)
// to settle is slow, not wrong.
configure({ asyncUtilTimeout: 5000 });
