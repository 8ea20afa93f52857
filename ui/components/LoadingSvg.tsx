import loadingIcon from "./art/loading.svg";

// A spinner turning once per second.
export function LoadingSvg({ className = "h-6 w-6" }: { className?: string }) {
  return <img src={loadingIcon} alt="loading" className={`animate-spin-1s ${className}`} />;
}
