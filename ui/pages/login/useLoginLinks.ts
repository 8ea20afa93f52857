// Login links handed over by a second launch while the sign-in page shows.
import { useEffect, useRef } from "react";

import { listen } from "../../native/invoke";
import { loginLinkToken } from "./loginRules";

export const deepLinkEvent = "deep-link://new-url";

export function useLoginLinks(onToken: (token: string) => void) {
  const handler = useRef(onToken);
  handler.current = onToken;

  useEffect(() => {
    const subscription = listen<unknown>(deepLinkEvent, (urls) => {
      if (!Array.isArray(urls)) return;
      for (const url of urls) {
        const token = typeof url === "string" ? loginLinkToken(url) : null;
        if (token) handler.current(token);
      }
    });
    subscription.catch((e) => console.error("error", e));
    return () => {
      void subscription.then((unlisten) => unlisten()).catch((e) => console.error("error", e));
    };
  }, []);
}
