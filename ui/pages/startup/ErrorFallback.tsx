import { errorScreen, errorText } from "./errorScreen";

// The screen that replaces the page when a screen fails to render.
export function ErrorFallback({ error, resetErrorBoundary }: { error: unknown; resetErrorBoundary: () => void }) {
  return (
    <div role="alert" className={errorScreen.boxClass}>
      <h1 className={errorScreen.headingClass}>{errorScreen.heading}</h1>
      <p className={errorScreen.messageClass}>{errorText(error)}</p>
      <button type="button" onClick={resetErrorBoundary} className={errorScreen.retryClass}>
        {errorScreen.retry}
      </button>
    </div>
  );
}
