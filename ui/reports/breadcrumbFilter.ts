// Which automatic breadcrumbs a report keeps.
import type { Breadcrumb } from "@sentry/react";

// Console output leaves a breadcrumb only at level error; requests to the
// quiet addresses (the analytics hits) leave none; everything else passes.
export function keepBreadcrumb(crumb: Breadcrumb, quietPrefixes: readonly string[]): boolean {
  if (crumb.category === "console") return crumb.level === "error";
  if (crumb.category === "fetch" || crumb.category === "xhr") {
    const url: unknown = crumb.data?.url;
    if (typeof url === "string" && quietPrefixes.some((prefix) => url.startsWith(prefix))) return false;
  }
  return true;
}
