import radarIcon from "./art/radar.svg";
import scanIcon from "./art/scan.svg";
import { RADAR_SIZE } from "./radarDots";
import { useRadarDots } from "./useRadarDots";

// The radar: a turning scan line (12 steps a second: a short line moves a
// few pixels a step) and up to five dots of found work.
export function TrainRadar() {
  const dots = useRadarDots();
  return (
    <div data-testid="train-radar" className="relative shrink-0" style={{ width: RADAR_SIZE, height: RADAR_SIZE }}>
      <img src={radarIcon} alt="" className="absolute inset-0 h-full w-full" />
      <div className="absolute top-1/2 left-[12.5%] w-[54px] origin-top-right animate-[spin_3s_steps(36)_infinite]">
        <img src={scanIcon} alt="" className="block w-[54px]" />
      </div>
      {dots.map((dot) => (
        <span
          key={dot.id}
          data-testid="radar-dot"
          className="absolute h-1.5 w-1.5 rounded-full bg-primary"
          style={{ left: dot.x, top: dot.y }}
        />
      ))}
    </div>
  );
}
