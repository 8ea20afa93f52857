import { useEffect, useState } from "react";

import { afterFirstPaint } from "./afterFirstPaint";

// False until the component's first frame has been painted, then true: work
// that can wait for that renders in the frames after it.
export function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => afterFirstPaint(() => setPainted(true)), []);
  return painted;
}
