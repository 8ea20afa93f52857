// The notices shown in the notification area at the top of the window.
import { create } from "zustand";

export type NoticeKind = "success" | "error" | "info";

export interface Notice {
  id: number;
  kind: NoticeKind;
  text: string;
}

interface NotificationState {
  notices: Notice[];
  notify: (kind: NoticeKind, text: string) => void;
  dismiss: (id: number) => void;
}

// How long a notice stays (ms); errors stay longer.
export const noticeLifetime: Record<NoticeKind, number> = { success: 4000, info: 5000, error: 8000 };

export const useNotifications = create<NotificationState>()((set) => {
  let nextId = 1;
  return {
    notices: [],
    notify: (kind, text) => {
      const id = nextId++;
      set((state) => ({ notices: [...state.notices, { id, kind, text }].slice(-4) }));
      setTimeout(() => set((state) => ({ notices: state.notices.filter((n) => n.id !== id) })), noticeLifetime[kind]);
    },
    dismiss: (id) => set((state) => ({ notices: state.notices.filter((n) => n.id !== id) })),
  };
});

export const notify = (kind: NoticeKind, text: string) => useNotifications.getState().notify(kind, text);
