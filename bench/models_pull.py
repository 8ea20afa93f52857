"""A 100 MiB model pull through the page against `docker pull` of the same
image from the same registry, side by side, and the page's responsiveness
meanwhile (the worst delay of a 10 ms page timer). Goals: page <= 1.05 x
docker pull; timer delay <= 50 ms.

Beside each pull the same timer runs as long with nothing pulling: the
delay the machine's load alone causes; and the CPU time the client's
processes used in both, which the load does not inflate.

Every pull, the docker tool's and the page's, starts from an engine that
holds no image of the model's repository and no dangling image; each round
reports how many layers a pull found already present (0 expected), and the
benchmark fails when one did.

    DOCKER_HOST=unix:///path/docker.sock python3 bench/models_pull.py [rounds] [client ...]

With several clients (paths of ZEVA_AI executables) the rounds alternate
between them (A B A B), one reading per client and round.
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))

import harness  # noqa: E402
from harness import docker, wait_for  # noqa: E402
from localnet import Localnet  # noqa: E402
from models_client import ModelsClient  # noqa: E402
from proc_stats import cpu_ticks, descendants  # noqa: E402

MODEL = "mdl-bench-pull"
NOTICE = "Pull Benchmark installed successfully"
IDLE_S = 5

# The timer, and a count of the pull items that found a layer present.
LAG = """
window.__lag = 0;
window.__present = 0;
let last = performance.now();
clearInterval(window.__lagTimer);
window.__lagTimer = setInterval(() => {
  const now = performance.now();
  window.__lag = Math.max(window.__lag, now - last - 10);
  last = now;
}, 10);
const receive = window.handleDockerPullingLogs;
window.handleDockerPullingLogs = (value) => {
  try {
    const item = typeof value === "string" ? JSON.parse(value) : value;
    if (item && item.status === "Already exists") window.__present += 1;
  } catch {}
  return receive(value);
};
"""


def tree_cpu_s(root):
    """CPU seconds used so far by root's descendants (the client and its web
    processes), a figure the machine's load does not inflate."""
    return cpu_ticks([p for p in descendants(root) if p != root]) / os.sysconf("SC_CLK_TCK")


def empty_engine(reference):
    """Removes every image of the model's repository, from whatever registry
    (an earlier localnet listened on another port), and every dangling
    image, and checks that none is left."""
    path = reference.rsplit(":", 1)[0].split("/", 1)[1]

    def leftovers():
        listed = docker("image", "ls", "-a", "--format", "{{.Repository}} {{.ID}}").stdout.split("\n")
        ids = {line.split()[1] for line in listed if line.strip() and line.split()[0].split("/", 1)[-1] == path}
        return ids | set(docker("image", "ls", "-aq", "--filter", "dangling=true").stdout.split())

    for _ in range(3):
        ids = leftovers()
        if not ids:
            return
        docker("rmi", "-f", *sorted(ids), check=False)
    raise RuntimeError(f"images of {path} stay on the engine")


def cli_pull(reference):
    empty_engine(reference)
    start = time.monotonic()
    out = docker("pull", reference).stdout
    elapsed = time.monotonic() - start
    return elapsed, sum(1 for line in out.splitlines() if line.endswith(": Already exists"))


def page_pull(page, reference, round_no):
    empty_engine(reference)
    page.open_models()
    # The merge on opening finds the model not installed.
    page.wait("return !!document.getElementById(arguments[0])?.querySelector('[data-install-state=install]')",
              "the install button", 60, MODEL)
    # The notice of the round before must be gone, or it would end this one.
    wait_for(lambda: ["success", NOTICE] not in page.notices(), 30, "the last round's notice to go")
    # The same timer with nothing pulling, for as long as a pull takes: what
    # the machine's load alone costs the page.
    root = page.client.driver.pid
    page.js(LAG)
    cpu = tree_cpu_s(root)
    time.sleep(IDLE_S)
    idle = page.js("return window.__lag")
    idle_cpu = tree_cpu_s(root) - cpu
    page.js(LAG)
    cpu = tree_cpu_s(root)
    start = time.monotonic()
    page.click("[data-install-state=install]", within=MODEL)
    page.wait_notice("success", NOTICE, timeout=300)
    elapsed = time.monotonic() - start
    pull_cpu = tree_cpu_s(root) - cpu
    lag = page.js("clearInterval(window.__lagTimer); return window.__lag")
    present = page.js("return window.__present")
    return elapsed, lag, present, idle, {"pull": round(pull_cpu, 2), f"idle_{IDLE_S}s": round(idle_cpu, 2)}


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    clients = sys.argv[2:] or [harness.CLIENT]
    results = {c: {"page_install_s": [], "page_timer_worst_delay_ms": [], "page_timer_idle_worst_delay_ms": [],
                   "page_layers_present": [], "client_cpu_s": []} for c in clients}
    cli, cli_present = [], []
    with Localnet(args=["--bench-model"]) as net:
        reference = net.model(MODEL)["dockerName"]
        pages = {}
        try:
            for client in clients:
                harness.CLIENT = os.path.abspath(client)
                pages[client] = ModelsClient(net).start()
            for round_no in range(rounds):
                for client in clients:
                    elapsed, present = cli_pull(reference)
                    cli.append(elapsed)
                    cli_present.append(present)
                    elapsed, lag, present, idle, cpu = page_pull(pages[client], reference, round_no)
                    results[client]["client_cpu_s"].append(cpu)
                    results[client]["page_install_s"].append(round(elapsed, 2))
                    results[client]["page_timer_worst_delay_ms"].append(round(lag, 1))
                    results[client]["page_layers_present"].append(present)
                    results[client]["page_timer_idle_worst_delay_ms"].append(round(idle, 1))
            empty_engine(reference)
        finally:
            for page in pages.values():
                page.stop()
    best_cli = min(cli)
    report = {
        "benchmark": "100 MiB model pull, page vs docker pull",
        "load_average": os.getloadavg(),
        "docker_pull_s": [round(t, 2) for t in cli],
        "docker_layers_present": cli_present,
        "clients": {
            client: {**r, "ratio_best": round(min(r["page_install_s"]) / best_cli, 3)} for client, r in results.items()
        },
        "goal_ratio": 1.05,
        "goal_delay_ms": 50,
    }
    print(json.dumps(report, indent=1))
    if any(cli_present) or any(any(r["page_layers_present"]) for r in results.values()):
        sys.exit("a pull found layers already present: the engine was not empty")


if __name__ == "__main__":
    main()
