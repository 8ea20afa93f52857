import type { ReactNode } from "react";

// The frame of every queue card: white inside a 2 px ring running from the
// primary colour at the top left, through clear, to cyan at the bottom right.
export function CardFrame({ children, testId }: { children: ReactNode; testId: string }) {
  return (
    <div
      data-testid={testId}
      className="h-full w-[275px] shrink-0 rounded-[10px] bg-[linear-gradient(135deg,#8d38fd_0%,transparent_50%,#01cfe7_100%)] p-[2px]"
    >
      <div className="h-full rounded-lg bg-white p-4">{children}</div>
    </div>
  );
}
