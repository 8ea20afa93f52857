// Renders a screen as the page does: a fresh query cache without retries,
// a router at `path` and the English texts.
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach } from "vitest";

import { changeLanguage } from "../i18n/i18n";
import { testQueryClient } from "./testQueryClient";

afterEach(cleanup);

export async function useEnglish() {
  await changeLanguage("en-US");
}

function Where() {
  return <span data-testid="where" data-path={useLocation().pathname} />;
}

export function renderScreen(screen: ReactElement, path = "/main/train-ai") {
  const client = testQueryClient();
  const wrap = (content: ReactElement) => (
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route
            path="*"
            element={
              <>
                {content}
                <Where />
              </>
            }
          />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>
  );
  const result = render(wrap(screen));
  return { ...result, client, rerender: (content: ReactElement) => result.rerender(wrap(content)) };
}

// Everything a user could read: no screen may show these from missing data.
export function assertNoJunk(container: HTMLElement) {
  const text = container.textContent ?? "";
  for (const junk of ["NaN", "undefined", "null", "Infinity", "Invalid Date"]) {
    if (text.includes(junk)) throw new Error(`the screen shows ${junk}: ${text}`);
  }
}
