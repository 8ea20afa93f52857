// A reward as the network sent it (not always a number) as a number to show.
export function rewardAmount(reward: unknown): number {
  const value = typeof reward === "string" && reward.trim() !== "" ? Number(reward) : reward;
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}
