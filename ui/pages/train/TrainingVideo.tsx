import rayLightsIcon from "./art/rayLights.svg";
import videoContainerIcon from "./art/videoContainer.svg";
import { usePausedWhileHidden } from "./usePausedWhileHidden";
import { useVideoSource } from "./useVideoSource";

const clip = "/assets/videos/training.mp4";
const clipType = "video/mp4";

// The looping training clip seen through a round window, with turning light
// behind it. The light is soft and its rays repeat every 45 degrees: 15
// frames a second turn it smoothly enough at a quarter of the repaints. The clip's box reaches 216 px beyond the window at each side
// and 128 px above and below it, so the window shows its middle.
export function TrainingVideo() {
  const source = useVideoSource(clip, clipType);
  const video = usePausedWhileHidden();
  return (
    <div className="relative h-64 w-64 shrink-0">
      <img
        src={rayLightsIcon}
        alt=""
        className="absolute -inset-20 h-[416px] w-[416px] max-w-none animate-[spin_3s_steps(45)_infinite]"
      />
      <div className="absolute inset-0 overflow-hidden rounded-full bg-[#0e0a26]">
        {source && (
          <video
            ref={video}
            data-testid="training-video"
            className="absolute max-w-none object-cover"
            style={{ left: -216, top: -128, width: 688, height: 512 }}
            autoPlay
            muted
            loop
            playsInline
            disablePictureInPicture
          >
            <source src={source} type={clipType} />
          </video>
        )}
      </div>
      <img src={videoContainerIcon} alt="" className="absolute inset-0 h-full w-full" />
    </div>
  );
}
