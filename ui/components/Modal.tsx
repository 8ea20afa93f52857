import type { ReactNode } from "react";
import { createPortal } from "react-dom";

import { useOverlayTransition } from "./useOverlayTransition";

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
  const { shown, visible } = useOverlayTransition(open, onDismiss);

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
