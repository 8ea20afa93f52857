// The report of a failure that the root error boundary caught.
import type { Scope } from "@sentry/react";

export interface RenderFailureContext {
  tags: Record<string, string>;
  extra: { componentStack: string; additionalContext: { currentPath: string; timestamp: string } };
}

export function renderFailureContext(componentStack: string, currentPath: string, now: Date): RenderFailureContext {
  return {
    tags: { component: "AppErrorBoundary", environment: "production" },
    extra: { componentStack, additionalContext: { currentPath, timestamp: now.toISOString() } },
  };
}

// Run in the boundary's own scope, just before it captures the error.
export function prepareRenderFailure(scope: Scope, componentStack: string): void {
  const context = renderFailureContext(componentStack, window.location.pathname, new Date());
  scope.setExtras(context.extra);
  scope.setTags(context.tags);
  scope.addBreadcrumb({ category: "ui", message: "ErrorBoundary triggered", level: "error" });
}
