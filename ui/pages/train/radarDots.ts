// The radar's dots: every tick adds one, until five are shown; then the tick
// removes the oldest instead, so the count alternates between 4 and 5.
export interface RadarDot {
  x: number;
  y: number;
  id: number;
}

export const RADAR_SIZE = 136;
export const MAX_DOTS = 5;

const centre = RADAR_SIZE / 2;

// `random` gives numbers in [0, 1): the direction, the distance, the id.
export function newDot(random: () => number): RadarDot {
  const angle = random() * 2 * Math.PI;
  const r = (0.3 + random() * 0.5) * centre;
  return { x: centre + r * Math.cos(angle), y: centre + r * Math.sin(angle), id: random() };
}

export function nextDots(dots: RadarDot[], random: () => number): RadarDot[] {
  if (dots.length >= MAX_DOTS) return dots.slice(1);
  return [...dots, newDot(random)];
}
