import { Component, type ErrorInfo, type ReactNode } from "react";

import { mainWindow, processControl } from "../../native/shell";
import { reportClient } from "../../reports/lateReports";
import { ErrorFallback } from "./ErrorFallback";
import { pageStart } from "./pageStart";

interface State {
  error: unknown;
  failed: boolean;
}

// The page's outermost boundary: a screen that throws while rendering is
// replaced by the error screen, shown in the window, and reported; "Try
// again" restarts the application.
export class RootErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    // A screen that failed before the root route showed the window.
    mainWindow.show().catch((e) => console.error("error", e));
    pageStart.shown();
    const componentStack = info.componentStack ?? "";
    reportClient()
      .then((client) => client.reportRenderFailure(error, componentStack))
      .catch((e) => console.error("error", e));
  }

  readonly resetErrorBoundary = () => {
    this.setState({ error: null, failed: false });
    void processControl.restart();
  };

  render() {
    if (this.state.failed) return <ErrorFallback error={this.state.error} resetErrorBoundary={this.resetErrorBoundary} />;
    return this.props.children;
  }
}
