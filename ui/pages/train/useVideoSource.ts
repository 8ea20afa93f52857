// The web view's media player does not read from the page's own app://
// scheme, so the clip is read once and played from an object address of the
// page (media-src allows blob:). The address is given up when the clip goes.
import { useEffect, useState } from "react";

export function useVideoSource(path: string, type: string): string | undefined {
  const [source, setSource] = useState<string>();
  useEffect(() => {
    let live = true;
    let address: string | undefined;
    fetch(path)
      .then((answer) => {
        if (!answer.ok) throw new Error(`${path}: ${answer.status}`);
        return answer.blob();
      })
      .then((bytes) => {
        if (!live) return;
        address = URL.createObjectURL(new Blob([bytes], { type }));
        setSource(address);
      })
      .catch((error) => console.error("The training clip could not be read", error));
    return () => {
      live = false;
      if (address) URL.revokeObjectURL(address);
    };
  }, [path, type]);
  return source;
}
