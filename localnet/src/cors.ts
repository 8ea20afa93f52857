// Cross-origin rules for the page: it is served from app://localhost (and
// from the Vite dev server on http://localhost:1420 while developing).
import type { NextFunction, Request, Response } from "express";

export const PAGE_ORIGINS = ["app://localhost", "http://localhost:1420"];

// Lower case, as browsers send them in Access-Control-Request-Headers.
export const PAGE_HEADERS = [
  "authorization",
  "signal",
  "apikey",
  "account-service-name",
  "appplatform",
  "appversionnumber",
  "zeva-ai-network",
  "appversion",
  "content-type",
  "accept",
  "sentry-trace",
  "baggage",
];

export function cors(req: Request, res: Response, next: NextFunction): void {
  const origin = req.headers.origin;
  if (origin === undefined) {
    next();
    return;
  }
  const allowed = PAGE_ORIGINS.includes(origin);
  if (allowed) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Vary", "Origin");
  }
  if (req.method !== "OPTIONS" || req.headers["access-control-request-method"] === undefined) {
    next();
    return;
  }
  const method = String(req.headers["access-control-request-method"]).toUpperCase();
  const asked = String(req.headers["access-control-request-headers"] ?? "")
    .split(",")
    .map((h) => h.trim().toLowerCase())
    .filter((h) => h !== "");
  const unknown = asked.filter((h) => !PAGE_HEADERS.includes(h));
  if (!allowed || !["POST", "GET"].includes(method) || unknown.length > 0) {
    res.status(403).json({
      status: 403,
      message: !allowed
        ? `origin ${origin} is not allowed`
        : unknown.length
          ? `headers not allowed: ${unknown.join(", ")}`
          : `method ${method} is not allowed`,
    });
    return;
  }
  res.setHeader("Access-Control-Allow-Methods", "POST, GET, OPTIONS");
  res.setHeader("Access-Control-Allow-Headers", asked.join(", "));
  res.setHeader("Access-Control-Max-Age", "600");
  res.status(204).end();
}
