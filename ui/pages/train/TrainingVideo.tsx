import videoContainerIcon from "./art/videoContainer.svg";
import { useTrainingClip } from "./useTrainingClip";

const rayLightsIcon = "/assets/ray-lights-5cZDS7DP.png";

// The looping training clip seen through a round window, with turning light
// behind it. The light's rays repeat every 45 degrees, so four pictures of it
// turned a quarter of that apart, shown one after the other, turn it: each
// step repaints only the picture's own square, where turning one picture
// repaints the larger square its corners sweep, and 10.7 steps a second are
// smooth enough for soft light.
export function TrainingVideo() {
  const frame = useTrainingClip();
  return (
    <div className="relative h-64 w-64 shrink-0">
      <div
        data-testid="ray-lights"
        className="absolute -inset-20 h-[416px] w-[416px] animate-ray-turn bg-[length:1664px_416px] bg-no-repeat"
        style={{ backgroundImage: `url(${rayLightsIcon})` }}
      />
      <div ref={frame} className="absolute inset-0 overflow-hidden rounded-full bg-[#0e0a26]" />
      <img src={videoContainerIcon} alt="" className="absolute inset-0 h-full w-full" />
    </div>
  );
}
