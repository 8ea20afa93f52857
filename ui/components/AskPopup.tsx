import { useCallback, useImperativeHandle, useRef, useState } from "react";

import type { AskPopupOptions } from "./askPopupOptions";
import { layers } from "./layers";
import { Modal } from "./Modal";
import { askPopupRef } from "./popupRefs";

// The question dialog: above every other dialog and the tour; answers with
// the pressed button's id.
export function AskPopup() {
  const [options, setOptions] = useState<AskPopupOptions | null>(null);
  const [open, setOpen] = useState(false);
  const settle = useRef<((id: string) => void) | null>(null);

  useImperativeHandle(
    askPopupRef,
    () => ({
      ask: (next) =>
        new Promise<string | undefined>((resolve) => {
          settle.current = resolve;
          setOptions(next);
          setOpen(true);
        }),
    }),
    [],
  );

  const dismiss = useCallback(() => setOpen(false), []);
  const press = (id: string) => {
    setOpen(false);
    const answer = settle.current;
    settle.current = null;
    answer?.(id);
  };

  return (
    <Modal
      open={open}
      onDismiss={dismiss}
      layer={layers.question}
      label={options?.title || "question"}
      className={`w-[443px] p-6 ${options?.containerClassName ?? ""}`}
    >
      {options && (
        <div className="flex flex-col gap-3">
          {options.largeIcon && <div className="flex justify-center">{options.largeIcon}</div>}
          {options.title && <h2 className="text-lg font-semibold text-ink">{options.title}</h2>}
          <p className={`whitespace-pre-line text-sm leading-6 text-ink/80 ${options.contentClassName ?? ""}`}>
            {options.message}
          </p>
          <div className={options.buttonsInColumn ? "mt-2 flex flex-col gap-2" : "mt-2 flex justify-end gap-2"}>
            {options.buttons.map((button) => (
              <button
                key={button.label}
                type="button"
                data-answer={button.id}
                onClick={() => press(button.id)}
                className={`rounded-lg px-4 py-2 text-sm font-medium transition-opacity hover:opacity-90 ${
                  options.buttonsInColumn ? "w-full" : ""
                } ${button.className}`}
              >
                {button.label}
              </button>
            ))}
          </div>
        </div>
      )}
    </Modal>
  );
}
