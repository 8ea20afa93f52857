// The QR code's expiry: every result that differs from the one shown (a
// reply without a code included, so that it too is offered again) clears
// the expired flag and starts the timer again; the timer stops at unmount.
import { useEffect, useState } from "react";

// How long a shown code stays valid (ms); tests shorten it.
export const qrLifetime = { ms: 39_000 };

export function useExpiry(result: unknown, lifetimeMs: number = qrLifetime.ms): boolean {
  const [expired, setExpired] = useState(false);
  useEffect(() => {
    if (result === undefined) return;
    setExpired(false);
    const timer = setTimeout(() => setExpired(true), lifetimeMs);
    return () => clearTimeout(timer);
  }, [result, lifetimeMs]);
  return expired;
}
