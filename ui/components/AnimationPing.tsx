import { LoadingSvg } from "./LoadingSvg";

// A status light: a spinner while loading, red on error, else a pulsing
// green dot (its halo grows in 12 steps a second: a small light needs no
// more).
export function AnimationPing({ isLoading, isError }: { isLoading: boolean; isError: boolean }) {
  if (isLoading) return <LoadingSvg className="h-3 w-3" />;
  if (isError) return <span data-state="error" className="inline-block h-2 w-2 rounded-full bg-[#FF0000]" />;
  return (
    <span data-state="ok" className="relative inline-flex h-5 w-5 items-center justify-center">
      <span className="absolute h-4 animate-[halo_1s_steps(12)_infinite] w-4 rounded-full bg-[#34FDAD]/10" />
      <span className="absolute h-3 animate-[halo_1s_steps(12)_infinite] w-3 rounded-full bg-[#34FDAD]/10" />
      <span className="relative h-2 w-2 rounded-full bg-[#34FDAD]" />
    </span>
  );
}
