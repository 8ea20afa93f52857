import jobIllustration from "../art/jobIllustration.svg";

// Why the queue is empty, with what to do about it when there is something.
export function EmptyJob({
  message,
  actionMessage,
  onAction,
}: {
  message: string;
  actionMessage?: string;
  onAction?: () => void;
}) {
  return (
    <div data-testid="empty-job" className="mx-auto flex h-full max-w-[450px] flex-col items-center justify-center">
      <img src={jobIllustration} alt="job-illustration" className="w-[100px]" />
      <p className="mt-4 px-12 text-center text-xs text-ink-light">{message}</p>
      {actionMessage && (
        <button
          type="button"
          onClick={onAction}
          className="mt-3 rounded-lg bg-primary px-4 py-1.5 text-xs font-medium text-white hover:bg-primary-dark"
        >
          {actionMessage}
        </button>
      )}
    </div>
  );
}
