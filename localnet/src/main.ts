// localnet's command line: starts every service, prints the client's
// environment, and stops everything on SIGINT or SIGTERM.
import { writeFileSync, renameSync } from "node:fs";
import { HELP, parseCli } from "./cli.ts";
import { startLocalnet, type Info } from "./server.ts";
import { generatedSetting, SETTING_NAMES } from "./settings.ts";

function writeAtomically(file: string, text: string): void {
  writeFileSync(file + ".part", text);
  renameSync(file + ".part", file);
}

function envLines(env: Record<string, string>): string {
  return (
    Object.entries(env)
      .map(([k, v]) => `${k}=${v}`)
      .join("\n") + "\n"
  );
}

function summary(info: Info): string {
  const m = info.members[0];
  return [
    "localnet is running (127.0.0.1 only).",
    `  network API      ${info.urls.http}`,
    `  account API      ${info.urls.https}   (CA: ${info.caFile})`,
    `  job socket       ${info.urls.jobSocket}`,
    `  login socket     ${info.urls.loginSocket}`,
    `  registry         ${info.ports.registry === null ? "off" : info.urls.registry}`,
    `  control API      ${info.urls.control}`,
    "",
    "Demo members (sign in with e-mail or phone and password):",
    ...info.members.map((x) => `  ${x.email}  /  ${x.phone}   password: ${x.password}`),
    "",
    "Scan the QR code shown by the client as the demo member's phone would:",
    `  curl -s -X POST ${info.urls.control}/qr/scan -H 'Content-Type: application/json' -d '{"member":"${m?.email ?? ""}"}'`,
    "",
    "Start the client with this environment:",
    "",
  ].join("\n");
}

async function scan(argv: string[]): Promise<void> {
  let url = "";
  const body: Record<string, string> = {};
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--url") url = argv[++i] ?? "";
    else if (argv[i] === "--member") body.member = argv[++i] ?? "";
    else if (argv[i] === "--code") body.code = argv[++i] ?? "";
    else throw new Error(`unknown option ${argv[i]}`);
  }
  if (!url) throw new Error("scan needs --url http://127.0.0.1:PORT (the network API address)");
  const res = await fetch(`${url.replace(/\/$/, "")}/__localnet/qr/scan`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const answer = (await res.json()) as { message?: string; deliveredTo?: string[] };
  if (!res.ok) throw new Error(answer.message ?? `HTTP ${res.status}`);
  console.log(`QR code scanned; the sign-in went to ${answer.deliveredTo?.length ?? 0} login socket(s).`);
}

async function main(): Promise<void> {
  const argv = process.argv.slice(2);
  if (argv[0] === "scan") return scan(argv.slice(1));
  if (argv[0] === "settings") {
    process.stdout.write(SETTING_NAMES.map((n) => `${n}=${generatedSetting(n)}\n`).join(""));
    return;
  }
  const options = parseCli(argv);
  if (options.help) {
    process.stdout.write(HELP);
    return;
  }
  const running = await startLocalnet(options, process.env);
  const info = running.info;
  if (options.envOut) writeAtomically(options.envOut, envLines(info.env));
  if (options.infoFile) writeAtomically(options.infoFile, JSON.stringify(info, null, 2) + "\n");
  if (!options.quiet) process.stdout.write(summary(info));
  process.stdout.write(envLines(info.env));
  let stopping = false;
  const stop = (signal: string) => {
    if (stopping) return;
    stopping = true;
    running.stop().then(
      () => process.exit(0),
      (error) => {
        console.error(`localnet: stopping after ${signal} failed: ${(error as Error).message}`);
        process.exit(1);
      },
    );
  };
  process.on("SIGINT", () => stop("SIGINT"));
  process.on("SIGTERM", () => stop("SIGTERM"));
  if (options.exitWithParent) {
    const parent = process.ppid;
    setInterval(() => {
      if (process.ppid !== parent) stop("the end of its parent");
    }, 500).unref();
  }
}

main().catch((error) => {
  console.error(`localnet: ${(error as Error).message}`);
  process.exit(1);
});
