// The white screen with the logo shown while the page prepares itself.
export function LoadingPage() {
  return (
    <div className="flex h-full w-full items-center justify-center bg-white" data-testid="loading-page">
      <img src="/assets/logo-Bh5g7Y7M.png" alt="Zeva AI" className="h-64 w-64" />
    </div>
  );
}
