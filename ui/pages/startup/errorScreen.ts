// The error screen: fixed English texts, not translated. The root boundary
// shows it for a screen that failed to render, and the start watch for a
// page that could not start, before anything else of the page could run.
export const errorScreen = {
  heading: "Oops! Something went wrong...",
  retry: "Try again",
  boxClass: "flex h-full flex-col items-center justify-center gap-4 bg-white p-8 text-center",
  headingClass: "text-xl font-medium text-ink",
  messageClass: "max-w-xl text-sm break-words text-ink/70",
  retryClass: "rounded-lg bg-primary px-5 py-2.5 text-sm font-medium text-white hover:opacity-90",
};

export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
