import { useEffect, useRef, useState } from "react";

// The open overlays that Escape may close, the latest opened last: Escape
// closes only that one, never the ones beneath it.
const escapeStack: { dismiss: () => void }[] = [];

function onEscape(event: KeyboardEvent): void {
  if (event.key === "Escape") escapeStack[escapeStack.length - 1]?.dismiss();
}

function pushEscape(entry: { dismiss: () => void }): () => void {
  if (escapeStack.length === 0) window.addEventListener("keydown", onEscape);
  escapeStack.push(entry);
  return () => {
    const at = escapeStack.indexOf(entry);
    if (at >= 0) escapeStack.splice(at, 1);
    if (escapeStack.length === 0) window.removeEventListener("keydown", onEscape);
  };
}

// An overlay that is open, closing or gone: kept mounted (`shown`) for the
// 300 ms of its closing transition, `visible` from the frame after it opens,
// so its transition runs both ways. While open and topmost, Escape asks to
// close it.
export function useOverlayTransition(open: boolean, onDismiss: () => void): { shown: boolean; visible: boolean } {
  const [shown, setShown] = useState(open);
  const [visible, setVisible] = useState(false);
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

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

  // Keyed on `open` alone: a new dismiss function on a later render must not
  // move the overlay above those opened after it.
  useEffect(() => {
    if (!open) return;
    return pushEscape({ dismiss: () => dismiss.current() });
  }, [open]);

  return { shown, visible };
}
