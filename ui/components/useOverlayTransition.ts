import { useEffect, useState } from "react";

// An overlay that is open, closing or gone: kept mounted (`shown`) for the
// 300 ms of its closing transition, `visible` from the frame after it opens,
// so its transition runs both ways. While open, Escape asks to close it.
export function useOverlayTransition(open: boolean, onDismiss: () => void): { shown: boolean; visible: boolean } {
  const [shown, setShown] = useState(open);
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (open) {
      setShown(true);
      const frame = requestAnimationFrame(() => setVisible(true));
      return () => cancelAnimationFrame(frame);
    }
    setVisible(false);
    const timer = setTimeout(() => setShown(false), 300);
    return () => clearTimeout(timer);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onDismiss();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, onDismiss]);

  return { shown, visible };
}
