// The page's side of the analytics frame: a sandboxed frame of its own
// opaque origin (scripts only: no same origin, no top navigation, no
// pop-ups), so the tag that runs there reaches neither the command bridge
// nor this document, its storage or its tokens. Messages wait until the
// frame says that it listens; that is the one message taken from it.
import { FRAME_READY, type AnalyticsFrameMessage } from "./analyticsMessages";

export const ANALYTICS_FRAME_PATH = "/reports/analytics-frame.html";

let frame: HTMLIFrameElement | null = null;
let ready = false;
const waiting: AnalyticsFrameMessage[] = [];

function deliver(message: AnalyticsFrameMessage): void {
  // The frame's origin is opaque, so no narrower target can be named; the
  // messages hold only what goes to the analytics service anyway.
  frame?.contentWindow?.postMessage(message, "*");
}

function openFrame(): HTMLIFrameElement {
  const opened = document.createElement("iframe");
  opened.setAttribute("sandbox", "allow-scripts");
  opened.setAttribute("aria-hidden", "true");
  opened.hidden = true;
  opened.tabIndex = -1;
  opened.title = "analytics";
  opened.src = ANALYTICS_FRAME_PATH;
  document.body.appendChild(opened);
  return opened;
}

function onFrameMessage(event: MessageEvent): void {
  if (!frame || event.source !== frame.contentWindow || event.data !== FRAME_READY) return;
  ready = true;
  for (const message of waiting.splice(0)) deliver(message);
}

export function postToAnalyticsFrame(message: AnalyticsFrameMessage): void {
  if (!frame) {
    window.addEventListener("message", onFrameMessage);
    frame = openFrame();
  }
  if (ready) deliver(message);
  else waiting.push(message);
}

// For tests: forgets the frame, as a new page load would.
export function closeAnalyticsFrame(): void {
  window.removeEventListener("message", onFrameMessage);
  frame?.remove();
  frame = null;
  ready = false;
  waiting.length = 0;
}
