// The error screen of a page that could not start (its scripts failed to
// load, its entry gave up, or it did not show itself in time): it is shown
// by the start watch, which runs without React, so it is built from plain
// elements, and the window, created hidden and shown only by the page's
// first screen, is shown here. "Try again" restarts the application, as on
// the root boundary's screen.
import { invoke } from "../../native/invoke";
import { errorScreen, errorText } from "./errorScreen";

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  made.textContent = text;
  return made;
}

export function showLoadFailure(error: unknown): void {
  const box = element("div", errorScreen.boxClass, "");
  box.setAttribute("role", "alert");
  const retry = element("button", errorScreen.retryClass, errorScreen.retry);
  retry.type = "button";
  retry.addEventListener("click", () => {
    invoke<null>("plugin:process|restart").catch((e) => console.error("error", e));
  });
  box.append(
    element("h1", errorScreen.headingClass, errorScreen.heading),
    element("p", errorScreen.messageClass, errorText(error)),
    retry,
  );
  document.getElementById("root")?.replaceChildren(box);
  invoke<null>("plugin:window|show", { label: "main" }).catch((e) => console.error("error", e));
}
