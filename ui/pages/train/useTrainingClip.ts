import { useLayoutEffect, useRef } from "react";

import { putAwayClip, runClip, trainingClip, windDownClip } from "./trainingClip";

// Shows the training clip inside the returned element while it is mounted.
// A looping clip that nobody can see costs its decoding all the same: it
// winds down while the page is hidden (the window in the tray) and plays on
// when the page is shown again.
//
// A layout effect, so that the clip is put away before React takes the
// page's elements out of the document: leaving the document would pause it.
export function useTrainingClip() {
  const frame = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    let video: HTMLVideoElement | undefined;
    let live = true;
    const follow = () => {
      if (!video) return;
      if (document.hidden) windDownClip(video);
      else runClip(video);
    };
    trainingClip()
      .then((clip) => {
        if (!live || !frame.current) return;
        video = clip;
        frame.current.append(clip);
        follow();
      })
      .catch((error: unknown) => console.error("The training clip could not be read", error));
    document.addEventListener("visibilitychange", follow);
    return () => {
      live = false;
      document.removeEventListener("visibilitychange", follow);
      if (video) putAwayClip(video);
    };
  }, []);
  return frame;
}
