// Plain pages and pictures that the page links to: the about and follow-us
// pages, the account web pages, the buy-node page, icons, the avatar and the
// uploaded results.
import express, { type Router } from "express";
import type { Context } from "./context.ts";
import { makePng, seedOf } from "./png.ts";

function page(title: string, text: string): string {
  return (
    `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head>` +
    `<body style="font-family:sans-serif;margin:3em"><h1>${title}</h1><p>${text}</p>` +
    `<p><small>Served by localnet, the local stand-in of the network.</small></p></body></html>`
  );
}

const PAGES: Record<string, [string, string]> = {
  "about-us": ["About us", "The network runs AI jobs on lent computers and rewards their owners."],
  facebook: ["Follow us: Facebook", "A stand-in of the network's Facebook page."],
  x: ["Follow us: X", "A stand-in of the network's X page."],
  youtube: ["Follow us: YouTube", "A stand-in of the network's YouTube channel."],
  telegram: ["Follow us: Telegram", "A stand-in of the network's global Telegram channel."],
};

export function webPages(ctx: Context): Router {
  const router = express.Router();
  const pictures = new Map<string, Buffer>();
  const picture = (name: string) => {
    let png = pictures.get(name);
    if (!png) {
      png = makePng(64, seedOf(name));
      pictures.set(name, png);
    }
    return png;
  };

  router.get("/pages/:name", (req, res) => {
    const known = PAGES[req.params.name];
    if (!known) return void res.status(404).type("text/plain").send("no such page");
    res.type("html").send(page(...known));
  });
  router.get("/account/register", (_req, res) => {
    res.type("html").send(page("Register", "Registration is not possible on localnet; use a demo member."));
  });
  router.get("/account/password-reset/request", (_req, res) => {
    res.type("html").send(page("Reset password", "Demo members' passwords are printed when localnet starts."));
  });
  router.get("/buy-node", (_req, res) => {
    res.type("html").send(page("Buy a node", "A stand-in of the shop page."));
  });
  router.get("/assets/:name", (req, res) => {
    if (!/^[A-Za-z0-9._-]+\.png$/.test(req.params.name)) return void res.status(404).end();
    res.type("png").send(picture(req.params.name));
  });
  router.get("/cdn/:name", (req, res) => {
    const upload = ctx.state.uploads.find((u) => u.name === req.params.name);
    if (!upload) return void res.status(404).type("text/plain").send("no such file");
    res.type(upload.contentType || "application/octet-stream").send(upload.bytes);
  });
  return router;
}
