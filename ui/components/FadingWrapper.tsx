import type { ReactNode } from "react";

// Fades its content in when it mounts.
export function FadingWrapper({ children, className = "" }: { children: ReactNode; className?: string }) {
  return <div className={`animate-fade-in ${className}`}>{children}</div>;
}
