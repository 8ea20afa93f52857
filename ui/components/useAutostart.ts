// Starting at sign-in, read afresh at every mount. The switch changes only
// after the shell has done it, and one switch runs at a time. A failure
// leaves the switch as it was; it goes to `onFailure` when one is given,
// else it is left unhandled to reach the report client.
import { useEffect, useRef, useState } from "react";

import { autostart } from "../native/shell";

export function useAutostart(onFailure?: (error: unknown) => void) {
  const [enabled, setEnabled] = useState(false);
  const switching = useRef(false);
  const failed = useRef(onFailure);
  failed.current = onFailure;

  useEffect(() => {
    let live = true;
    const read = autostart.isEnabled().then((value) => {
      if (live) setEnabled(value === true);
    });
    void (failed.current ? read.catch(failed.current) : read);
    return () => {
      live = false;
    };
  }, []);

  const toggle = async () => {
    if (switching.current) return;
    switching.current = true;
    try {
      if (enabled) {
        await autostart.disable();
        setEnabled(false);
      } else {
        await autostart.enable();
        setEnabled(true);
      }
    } catch (error) {
      if (!failed.current) throw error;
      failed.current(error);
    } finally {
      switching.current = false;
    }
  };

  return { enabled, toggle };
}
