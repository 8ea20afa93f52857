import { useState } from "react";

export const defaultAvatar = "/assets/default-avatar-CcgEy0_5.png";

// The member's picture, or the default one when there is none or it fails
// to load.
export function Avatar({ src, alt, className }: { src: string; alt: string; className: string }) {
  const [failed, setFailed] = useState<string | null>(null);
  const shown = src && failed !== src ? src : defaultAvatar;
  return <img src={shown} alt={alt} className={className} onError={() => setFailed(src)} />;
}
