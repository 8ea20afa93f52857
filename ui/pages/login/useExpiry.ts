// The QR code's expiry: every code that differs from the one shown clears
// the expired flag and starts the timer again; the timer stops at unmount.
import { useEffect, useState } from "react";

// How long a shown code stays valid (ms); tests shorten it.
export const qrLifetime = { ms: 39_000 };

export function useExpiry(code: string | undefined, lifetimeMs: number = qrLifetime.ms): boolean {
  const [expired, setExpired] = useState(false);
  useEffect(() => {
    if (code === undefined) return;
    setExpired(false);
    const timer = setTimeout(() => setExpired(true), lifetimeMs);
    return () => clearTimeout(timer);
  }, [code, lifetimeMs]);
  return expired;
}
