// Inside the analytics frame: Google Analytics 4 through react-ga4. The tag
// script is loaded as a file from its configured address; dataLayer and gtag
// are defined here, never by an inline script. Only messages of the page
// that holds the frame, in the shape of analyticsMessages, are acted on.
import ReactGA from "react-ga4";

import { asAnalyticsFrameMessage, FRAME_READY, type AnalyticsFrameMessage } from "./analyticsMessages";

declare global {
  interface Window {
    dataLayer?: unknown[];
    gtag?: (...args: unknown[]) => void;
  }
}

function defineTag(): void {
  window.dataLayer = window.dataLayer || [];
  if (!window.gtag) {
    window.gtag = function gtag() {
      // The tag script reads the arguments objects themselves.
      window.dataLayer!.push(arguments);
    };
  }
}

// Only the first configuration of a page load loads the tag and configures
// it; events before it wait in dataLayer.
export function handleFrameMessage(message: AnalyticsFrameMessage): void {
  defineTag();
  if (message.kind === "init") {
    ReactGA.initialize(message.measurementId, { gtagUrl: message.scriptUrl, gtagOptions: message.options });
  } else {
    ReactGA.event(message.name, message.params);
  }
}

export function listenToPage(frame: Window): void {
  if (frame.parent === frame) return;
  frame.addEventListener("message", (event: MessageEvent) => {
    if (event.source !== frame.parent) return;
    const message = asAnalyticsFrameMessage(event.data);
    if (message) handleFrameMessage(message);
  });
  frame.parent.postMessage(FRAME_READY, "*");
}
