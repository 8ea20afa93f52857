// The update service (over HTTPS): the manifest the native updater reads
// at UPDATE_HOST + "/zeva-desktop/production/windows/version.json" and the
// package it names, signed with minisign by a key made at start. The public
// key goes to the client as UPDATE_PUBKEY.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { arch } from "node:os";
import { basename, join } from "node:path";
import express, { type Router } from "express";
import type { Context } from "./context.ts";
import { playHttpFault } from "./faults.ts";

export const MANIFEST_PATH = "/zeva-desktop/production/windows/version.json";

export type Publication = {
  version: string;
  notes: string;
  pubDate: string;
  // The package file as served, or null: the manifest then names a package
  // that does not exist.
  packageFile: string | null;
  // "key": signed with the key the client trusts; "other": with a second
  // key it does not trust.
  signedWith: "key" | "other";
};

function minisign(args: string[], dir: string): void {
  execFileSync("minisign", args, { cwd: dir, stdio: ["pipe", "ignore", "pipe"], input: "", timeout: 60000 });
}

function platformKey(): string {
  const machine = arch() === "x64" ? "x86_64" : arch() === "arm64" ? "aarch64" : arch();
  return `linux-${machine}`;
}

export class UpdateService {
  readonly publicKey: string;
  private publication: Publication;
  private signature = "";

  constructor(
    private readonly ctx: Context,
    private readonly dir: string,
    version: string,
    packageFile: string | null,
  ) {
    mkdirSync(dir, { recursive: true });
    for (const name of ["key", "other"]) {
      if (!existsSync(join(dir, `${name}.pub`))) minisign(["-G", "-W", "-f", "-p", `${name}.pub`, "-s", `${name}.sec`], dir);
    }
    this.publicKey = readFileSync(join(dir, "key.pub")).toString("base64");
    this.publication = { version, notes: "", pubDate: new Date().toISOString(), packageFile: null, signedWith: "key" };
    this.publish({ version, notes: "Fixes and improvements.", packageFile, signedWith: "key" });
  }

  // Puts a new manifest in place; the package is copied into the service's
  // folder and signed.
  publish(p: {
    version: string;
    notes?: string;
    packageFile: string | null;
    signedWith?: "key" | "other";
  }): Publication | string {
    if (!/^\d+\.\d+\.\d+(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$/.test(p.version)) return "version must be a semantic version";
    let served: string | null = null;
    const signedWith = p.signedWith ?? "key";
    if (p.packageFile !== null) {
      if (!existsSync(p.packageFile) || !statSync(p.packageFile).isFile()) return `no file ${p.packageFile}`;
      const packages = join(this.dir, "packages");
      mkdirSync(packages, { recursive: true });
      served = join(packages, `ZEVA_AI-${p.version}-${basename(p.packageFile)}`);
      copyFileSync(p.packageFile, served);
      minisign(
        ["-S", "-s", join(this.dir, `${signedWith}.sec`), "-m", served, "-x", `${served}.minisig`, "-t", `ZEVA_AI ${p.version}`],
        this.dir,
      );
      this.signature = readFileSync(`${served}.minisig`).toString("base64");
    } else {
      this.signature = "";
    }
    this.publication = {
      version: p.version,
      notes: p.notes ?? "",
      pubDate: new Date().toISOString(),
      packageFile: served,
      signedWith,
    };
    return this.publication;
  }

  current(): Publication {
    return this.publication;
  }

  manifest() {
    const p = this.publication;
    const name = p.packageFile ? basename(p.packageFile) : "missing";
    return {
      version: p.version,
      notes: p.notes,
      pub_date: p.pubDate,
      platforms: { [platformKey()]: { url: `${this.ctx.urls.https}/update/packages/${name}`, signature: this.signature } },
    };
  }

  router(): Router {
    const router = express.Router();
    router.get(MANIFEST_PATH, async (_req, res) => {
      if (await playHttpFault(this.ctx.faults.take("update:manifest"), res, this.ctx.faults)) return;
      res.json(this.manifest());
    });
    router.get("/update/packages/:name", async (req, res) => {
      const file = this.publication.packageFile;
      if (!file || basename(file) !== req.params.name) return void res.status(404).type("text/plain").send("no such package");
      if (await playHttpFault(this.ctx.faults.take("update:package"), res, this.ctx.faults)) return;
      res.type("application/octet-stream").send(readFileSync(file));
    });
    return router;
  }

  // POST /__localnet/update {version, notes?, package?: path or null, signedWith?}
  controlRoutes(router: Router): void {
    router.get("/update", (_req, res) => {
      res.json({ publication: this.publication, manifest: this.manifest(), publicKey: this.publicKey });
    });
    router.post("/update", (req, res) => {
      const body = req.body ?? {};
      if (typeof body.version !== "string") return void res.status(400).json({ message: "version is required" });
      const done = this.publish({
        version: body.version,
        notes: typeof body.notes === "string" ? body.notes : undefined,
        packageFile: typeof body.package === "string" ? body.package : null,
        signedWith: body.signedWith === "other" ? "other" : "key",
      });
      if (typeof done === "string") return void res.status(400).json({ message: done });
      res.json({ publication: done, manifest: this.manifest() });
    });
  }
}
