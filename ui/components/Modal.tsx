import { type ReactNode, useState } from "react";
import { createPortal } from "react-dom";

import { layers } from "./layers";
import { useOverlayTransition } from "./useOverlayTransition";

// A centred panel over a dimmed backdrop that fades in and out over 300 ms.
// Escape or a click outside the panel asks to close it. It is drawn at the
// end of the document, so no page's own layers can cover it. With
// `keptWhenClosed` it stays in the document once it has opened, out of sight
// while closed, so that a costly body is not built again at each opening;
// with `prebuilt` as well it is built out of sight before its first opening,
// from the render in which `prebuilt` is true.
export function Modal({
  open,
  onDismiss,
  children,
  className = "",
  layer = layers.dialog,
  label,
  backdrop = "bg-black/64",
  surface = "bg-white",
  keptWhenClosed = false,
  prebuilt = false,
}: {
  open: boolean;
  onDismiss: () => void;
  children: ReactNode;
  className?: string;
  layer?: string;
  label?: string;
  backdrop?: string;
  surface?: string;
  keptWhenClosed?: boolean;
  prebuilt?: boolean;
}) {
  const transition = useOverlayTransition(open, onDismiss);
  // In the document from the render that opens it, not from the one after.
  const shown = open || transition.shown;
  const visible = transition.visible;
  const [opened, setOpened] = useState(false);
  if (keptWhenClosed && (shown || prebuilt) && !opened) setOpened(true);

  if (!shown && !opened) return null;
  return createPortal(
    <div
      className={`fixed inset-0 ${layer} flex items-center justify-center ${backdrop} transition-opacity duration-300 ${
        visible ? "opacity-100" : "opacity-0"
      } ${shown ? "" : "invisible"}`}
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
