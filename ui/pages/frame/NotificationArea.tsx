import { layers } from "../../components/layers";
import { useNotifications } from "../../state/notifications";

const colours = {
  success: "bg-[#1DB86A] text-white",
  error: "bg-[#F23645] text-white",
  info: "bg-ink text-white",
};

// Notices at the top centre of the window; a click dismisses one.
export function NotificationArea() {
  const notices = useNotifications((state) => state.notices);
  const dismiss = useNotifications((state) => state.dismiss);
  return (
    <div
      aria-live="polite"
      className={`pointer-events-none fixed top-4 left-1/2 ${layers.notices} flex w-[420px] -translate-x-1/2 flex-col gap-2`}
    >
      {notices.map((notice) => (
        <button
          key={notice.id}
          type="button"
          role="status"
          data-kind={notice.kind}
          onClick={() => dismiss(notice.id)}
          className={`animate-fade-in pointer-events-auto rounded-xl px-4 py-3 text-left text-sm shadow-lg ${colours[notice.kind]}`}
        >
          {notice.text}
        </button>
      ))}
    </div>
  );
}
