import { type ReactNode, useEffect, useState } from "react";
import { createPortal } from "react-dom";

// A centred panel over a dimmed backdrop that fades in and out over 300 ms.
// Escape or a click outside the panel asks to close it. It is drawn at the
// end of the document, so no page's own layers can cover it.
export function Modal({
  open,
  onDismiss,
  children,
  className = "",
  layer = "z-40",
  label,
  backdrop = "bg-black/64",
  surface = "bg-white",
}: {
  open: boolean;
  onDismiss: () => void;
  children: ReactNode;
  className?: string;
  layer?: string;
  label?: string;
  backdrop?: string;
  surface?: string;
}) {
  // Kept mounted while it fades out.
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

  if (!shown) return null;
  return createPortal(
    <div
      className={`fixed inset-0 ${layer} flex items-center justify-center ${backdrop} transition-opacity duration-300 ${
        visible ? "opacity-100" : "opacity-0"
      }`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onDismiss();
      }}
    >
      <div role="dialog" aria-modal="true" aria-label={label} className={`rounded-2xl ${surface} shadow-xl ${className}`}>
        {children}
      </div>
    </div>,
    document.body,
  );
}
