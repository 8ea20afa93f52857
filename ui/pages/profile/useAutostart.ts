// Starting at sign-in: read once per mount; a switch changes the flag only
// after the shell has confirmed it.
import { useEffect, useState } from "react";

import { autostart } from "../../native/shell";

export function useAutostart() {
  const [enabled, setEnabled] = useState(false);
  const [switching, setSwitching] = useState(false);

  useEffect(() => {
    let live = true;
    autostart
      .isEnabled()
      .then((value) => live && setEnabled(value === true))
      .catch((e) => console.error("error", e));
    return () => {
      live = false;
    };
  }, []);

  const toggle = async () => {
    if (switching) return;
    setSwitching(true);
    try {
      if (enabled) {
        await autostart.disable();
        setEnabled(false);
      } else {
        await autostart.enable();
        setEnabled(true);
      }
    } catch (error) {
      console.error("error", error);
    } finally {
      setSwitching(false);
    }
  };

  return { enabled, toggle };
}
