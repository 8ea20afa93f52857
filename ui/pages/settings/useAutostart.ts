// Start at sign-in, read afresh at every mount. The switch changes only
// after the shell has done it; a failure leaves it as it was and is left to
// reach the report client.
import { useEffect, useState } from "react";

import { autostart } from "../../native/shell";

export function useAutostart() {
  const [enabled, setEnabled] = useState(false);
  useEffect(() => {
    let live = true;
    void autostart.isEnabled().then((value) => {
      if (live) setEnabled(value === true);
    });
    return () => {
      live = false;
    };
  }, []);

  const toggle = async () => {
    if (enabled) {
      await autostart.disable();
      setEnabled(false);
    } else {
      await autostart.enable();
      setEnabled(true);
    }
  };
  return { enabled, toggle };
}
