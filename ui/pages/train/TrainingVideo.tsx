import rayLightsIcon from "./art/rayLights.svg";
import videoContainerIcon from "./art/videoContainer.svg";
import { useTrainingClip } from "./useTrainingClip";

// The looping training clip seen through a round window, with turning light
// behind it. The light is soft and its rays repeat every 45 degrees: 15
// frames a second turn it smoothly enough at a quarter of the repaints.
export function TrainingVideo() {
  const frame = useTrainingClip();
  return (
    <div className="relative h-64 w-64 shrink-0">
      <img
        src={rayLightsIcon}
        alt=""
        className="absolute -inset-20 h-[416px] w-[416px] max-w-none animate-[spin_3s_steps(45)_infinite]"
      />
      <div ref={frame} className="absolute inset-0 overflow-hidden rounded-full bg-[#0e0a26]" />
      <img src={videoContainerIcon} alt="" className="absolute inset-0 h-full w-full" />
    </div>
  );
}
