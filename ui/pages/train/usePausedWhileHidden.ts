import { useEffect, useRef } from "react";

// A looping clip that nobody can see costs its decoding all the same: it
// stops while the page is hidden (the window in the tray) and plays on when
// the page is shown again.
export function usePausedWhileHidden() {
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const follow = () => {
      const clip = video.current;
      if (!clip) return;
      if (document.hidden) clip.pause();
      else clip.play().catch(() => {});
    };
    document.addEventListener("visibilitychange", follow);
    return () => document.removeEventListener("visibilitychange", follow);
  }, []);
  return video;
}
