import type { ReactNode } from "react";

export interface AskPopupButton {
  id: string;
  label: string;
  className: string;
}

// A question of the question dialog. Every caller passes a complete set:
// nothing is merged with defaults.
export interface AskPopupOptions {
  title: string;
  message: string;
  buttons: AskPopupButton[];
  largeIcon?: ReactNode;
  containerClassName?: string;
  contentClassName?: string;
  buttonsInColumn?: boolean;
}
