import { useEffect, useState } from "react";

import { nativeCommands } from "../native/commands";
import { mainWindow } from "../native/shell";
import { DockerLog } from "./DockerLog";
import { PullProgress } from "./PullProgress";

export function Layout() {
  const [isMsix, setIsMsix] = useState<boolean | null>(null);

  useEffect(() => {
    // The window is created hidden: show it at once, focus it 100 ms later.
    mainWindow.show().catch((e) => console.error("error", e));
    const focus = setTimeout(() => mainWindow.setFocus().catch((e) => console.error("error", e)), 100);
    nativeCommands
      .isMSIX()
      .then(setIsMsix)
      .catch((e) => console.error("error", e));
    return () => clearTimeout(focus);
  }, []);

  return (
    <main style={{ fontFamily: "sans-serif", color: "#fff", padding: 16 }}>
      <h1>Zeva AI</h1>
      <p data-testid="install-kind">
        {isMsix === null ? "" : isMsix ? "Store installation" : "Standalone installation"}
      </p>
      <DockerLog />
      <PullProgress />
    </main>
  );
}
