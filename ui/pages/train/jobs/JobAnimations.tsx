// The outcome of a job, each drawn once: a check mark drawing itself in a
// green ring (about 3 s with its pause), a cross in a red ring that shakes.
export function AnimationSuccess({ className = "h-14 w-14" }: { className?: string }) {
  return (
    <svg viewBox="0 0 56 56" className={`animate-pop ${className}`} role="img" aria-label="success">
      <circle cx="28" cy="28" r="26" fill="#ECFDF3" />
      <circle
        cx="28"
        cy="28"
        r="22"
        fill="none"
        stroke="#14C780"
        strokeWidth="3"
        pathLength={1}
        strokeDasharray="1"
        className="animate-draw"
      />
      <path
        d="M17.5 29 25 36.5 39 21.5"
        fill="none"
        stroke="#14C780"
        strokeWidth="4"
        strokeLinecap="round"
        strokeLinejoin="round"
        pathLength={1}
        strokeDasharray="1"
        className="animate-draw [animation-delay:0.5s]"
      />
    </svg>
  );
}

export function AnimationError({ className = "h-8 w-8" }: { className?: string }) {
  return (
    <svg viewBox="0 0 32 32" className={`animate-shake ${className}`} role="img" aria-label="error">
      <circle cx="16" cy="16" r="15" fill="#FEECEC" />
      <circle
        cx="16"
        cy="16"
        r="12.5"
        fill="none"
        stroke="#E5484D"
        strokeWidth="2"
        pathLength={1}
        strokeDasharray="1"
        className="animate-draw"
      />
      <path
        d="M11 11l10 10M21 11 11 21"
        fill="none"
        stroke="#E5484D"
        strokeWidth="2.5"
        strokeLinecap="round"
        pathLength={1}
        strokeDasharray="1"
        className="animate-draw [animation-delay:0.3s]"
      />
    </svg>
  );
}
