// Command-line options of localnet.

export type CliOptions = {
  dir: string | null;
  infoFile: string | null;
  envOut: string | null;
  settingsFile: string | null;
  seedFile: string | null;
  httpPort: number;
  httpsPort: number;
  jobSocketPort: number;
  loginSocketPort: number;
  registryPort: number;
  registry: boolean;
  benchModel: boolean;
  autoJobs: boolean;
  orderEvery: number;
  tokenTtlSeconds: number;
  updateVersion: string;
  updatePackage: string | null;
  exitWithParent: boolean;
  quiet: boolean;
  help: boolean;
};

export const HELP = `localnet: the local stand-in of every outside service of the client, on 127.0.0.1 only.

Usage: localnet/bin/localnet [options]
       localnet/bin/localnet scan --url http://127.0.0.1:PORT [--member WHO] [--code CODE]
       localnet/bin/localnet settings > FILE

Starts the network's HTTP API, its job and login sockets, the account API
over HTTPS (own test CA), the update service, the crash-report and analytics
collectors, an image registry with the job and model images, and the control
API under /__localnet. Prints the environment the client must be started
with, the demo members and the control address.

Options:
  --dir DIR               work folder (certificates, registry storage, keys);
                          default: a new temporary folder, removed at exit
  --info-file FILE        write everything about the running instance as JSON
                          (ports, addresses, client env, settings, members)
                          once it is ready
  --env-out FILE          write the client's environment as NAME=value lines
  --settings FILE         take the shared settings from this env file
                          (otherwise from the environment; missing ones are
                          generated at random)
  --seed FILE             JSON with "members" (accountId, fullName, email,
                          phone, password, avatar) and "tokenTtlMs"
  --http-port N           network API, control API, collectors (0: free port)
  --https-port N          account API and update service
  --job-socket-port N     job socket
  --login-socket-port N   login socket
  --registry-port N       image registry as clients pull from it
  --no-registry           start no registry and push no images
  --bench-model           also make and list a model of about 100 MiB
  --auto-jobs             the start-job poll always hands out a new job
  --order-every SECONDS   send a job order on the job socket every SECONDS to
                          each client that registered a matching model type
  --token-ttl SECONDS     lifetime of issued access tokens (default 86400)
  --update-version V      version the update manifest offers (default 0.2.2,
                          the running version: no update)
  --update-package FILE   the file served as the update package (an ELF
                          executable; default: none until set through the
                          control API)
  --exit-with-parent      stop when the process that started localnet ends
  --quiet                 print only the client environment
  --help                  this text

The settings command prints random shared settings in their real forms, for
--settings FILE (so that several starts share them).

The scan command plays a member's phone scanning the latest QR code (or
CODE): the login socket answers "login_qr_response" with a fresh token.
`;

function portOf(value: string, name: string): number {
  const port = Number(value);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`${name} must be a port number`);
  return port;
}

export function parseCli(argv: string[]): CliOptions {
  const o: CliOptions = {
    dir: null,
    infoFile: null,
    envOut: null,
    settingsFile: null,
    seedFile: null,
    httpPort: 0,
    httpsPort: 0,
    jobSocketPort: 0,
    loginSocketPort: 0,
    registryPort: 0,
    registry: true,
    benchModel: false,
    autoJobs: false,
    orderEvery: 0,
    tokenTtlSeconds: 86400,
    updateVersion: "0.2.2",
    updatePackage: null,
    exitWithParent: false,
    quiet: false,
    help: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      const v = argv[++i];
      if (v === undefined) throw new Error(`${arg} needs a value`);
      return v;
    };
    switch (arg) {
      case "--dir":
        o.dir = value();
        break;
      case "--info-file":
        o.infoFile = value();
        break;
      case "--env-out":
        o.envOut = value();
        break;
      case "--settings":
        o.settingsFile = value();
        break;
      case "--seed":
        o.seedFile = value();
        break;
      case "--http-port":
        o.httpPort = portOf(value(), arg);
        break;
      case "--https-port":
        o.httpsPort = portOf(value(), arg);
        break;
      case "--job-socket-port":
        o.jobSocketPort = portOf(value(), arg);
        break;
      case "--login-socket-port":
        o.loginSocketPort = portOf(value(), arg);
        break;
      case "--registry-port":
        o.registryPort = portOf(value(), arg);
        break;
      case "--no-registry":
        o.registry = false;
        break;
      case "--bench-model":
        o.benchModel = true;
        break;
      case "--auto-jobs":
        o.autoJobs = true;
        break;
      case "--order-every": {
        o.orderEvery = Number(value());
        if (!(o.orderEvery > 0)) throw new Error("--order-every must be a positive number of seconds");
        break;
      }
      case "--token-ttl": {
        o.tokenTtlSeconds = Number(value());
        if (!(o.tokenTtlSeconds > 0)) throw new Error("--token-ttl must be a positive number of seconds");
        break;
      }
      case "--update-version":
        o.updateVersion = value();
        break;
      case "--update-package":
        o.updatePackage = value();
        break;
      case "--exit-with-parent":
        o.exitWithParent = true;
        break;
      case "--quiet":
        o.quiet = true;
        break;
      case "--help":
      case "-h":
        o.help = true;
        break;
      default:
        throw new Error(`unknown option ${arg} (see --help)`);
    }
  }
  return o;
}
