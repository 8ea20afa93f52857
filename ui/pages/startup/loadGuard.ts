// The page's first module: main.tsx imports it before any other, and the
// build gives it and what it imports a script of their own, which runs
// before the page's (vite.config.ts). From here on the page's uncaught
// errors are kept for the crash report. One thrown while the page's modules
// load stops them all: the page would never start, its window would stay
// hidden and the crash-report client, a part of the page, would never send
// it. Then the error screen is shown in its place.
import { keepEarlyErrors } from "../../reports/earlyErrors";
import { showLoadFailure } from "./loadFailureScreen";

const onLoadFailure = (event: ErrorEvent) => {
  window.removeEventListener("error", onLoadFailure);
  console.error("The page failed to load", event.error ?? event.message);
  showLoadFailure(event.error ?? event.message);
};

keepEarlyErrors();
window.addEventListener("error", onLoadFailure);

// Called by main.tsx once every module of the page has loaded: a later
// error is the page's own to show or not.
export function pageModulesLoaded(): void {
  window.removeEventListener("error", onLoadFailure);
}
