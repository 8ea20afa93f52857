import { useState } from "react";

import { ModelsIcon } from "../components/icons";

// A model's picture; the models glyph when it has none or it cannot load.
export function ModelIcon({ src, size }: { src: string; size: number }) {
  const [broken, setBroken] = useState(false);
  if (!src || broken) {
    return (
      <span
        className="inline-flex shrink-0 items-center justify-center rounded-md bg-primary/10 text-primary"
        style={{ width: size, height: size }}
      >
        <ModelsIcon width={size * 0.75} height={size * 0.75} />
      </span>
    );
  }
  return (
    <img
      src={src}
      alt=""
      width={size}
      height={size}
      onError={() => setBroken(true)}
      className="shrink-0 rounded-md object-cover"
      style={{ width: size, height: size }}
    />
  );
}
