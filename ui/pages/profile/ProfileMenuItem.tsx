import type { ReactNode } from "react";

// One row of the profile popup; inert without an action.
export function ProfileMenuItem({
  label,
  icon,
  onClick,
  rightItem,
  testId,
}: {
  label: string;
  icon: ReactNode;
  onClick?: () => void;
  rightItem?: ReactNode;
  testId?: string;
}) {
  return (
    <div
      data-testid={testId}
      role={onClick ? "button" : undefined}
      aria-label={label}
      onClick={onClick}
      className={`flex min-h-12 items-center justify-between gap-3 px-4 py-2.5 ${onClick ? "cursor-pointer hover:bg-surface" : ""}`}
    >
      <span className="flex min-w-0 items-center gap-3">
        <span role="img" aria-label={label} className="flex h-6 w-6 shrink-0 items-center justify-center text-ink">
          {icon}
        </span>
        <span className="text-sm leading-5 text-ink">{label}</span>
      </span>
      {rightItem}
    </div>
  );
}
