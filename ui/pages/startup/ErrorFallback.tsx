// The screen that replaces the page when a screen fails to render.
export function ErrorFallback({ error, resetErrorBoundary }: { error: unknown; resetErrorBoundary: () => void }) {
  const message = error instanceof Error ? error.message : String(error);
  return (
    <div role="alert" className="flex h-full flex-col items-center justify-center gap-4 bg-white p-8 text-center">
      <h1 className="text-xl font-medium text-ink">Oops! Something went wrong...</h1>
      <p className="max-w-xl text-sm break-words text-ink/70">{message}</p>
      <button
        type="button"
        onClick={resetErrorBoundary}
        className="rounded-lg bg-primary px-5 py-2.5 text-sm font-medium text-white hover:opacity-90"
      >
        Try again
      </button>
    </div>
  );
}
