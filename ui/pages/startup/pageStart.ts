// What the page tells its start watch (startWatch.ts), which runs as a
// script of its own before the page's modules: without it (a test) nothing.
export const pageStart = {
  modulesLoaded: () => window.__zeva_page_start?.modulesLoaded(),
  shown: () => window.__zeva_page_start?.shown(),
  failed: (error: unknown) => window.__zeva_page_start?.failed(error),
};
