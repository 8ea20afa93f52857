import { LottieLight } from "lottie-react";

import { zevaLoading } from "./art/zevaLoading";

// The looping loading animation, drawn `size` x `size` pixels. The light
// player has no expression engine, so nothing is evaluated from data.
export function Loading({ size = 24 }: { size?: number }) {
  return (
    <LottieLight
      src={zevaLoading}
      autoplay
      loop
      role="progressbar"
      aria-label="loading"
      style={{ width: size, height: size, display: "inline-block" }}
    />
  );
}
