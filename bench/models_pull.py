"""A 100 MiB model pull through the page against `docker pull` of the same
image from the same registry, side by side, and the page's responsiveness
meanwhile (the worst delay of a 10 ms page timer). Goals: page <= 1.05 x
docker pull; timer delay <= 50 ms.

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
from harness import wait_for  # noqa: E402
from localnet import Localnet  # noqa: E402
from models_client import ModelsClient, docker  # noqa: E402

MODEL = "mdl-bench-pull"
NOTICE = "Pull Benchmark installed successfully"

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


def empty_engine(reference):
    """Removes every image of the reference's repository and every dangling
    image, and checks that none is left."""
    repository = reference.rsplit(":", 1)[0]
    for _ in range(3):
        ids = set(docker("image", "ls", "-aq", "--filter", f"reference={repository}").stdout.split())
        ids |= set(docker("image", "ls", "-aq", "--filter", "dangling=true").stdout.split())
        if not ids:
            return
        docker("rmi", "-f", *sorted(ids), check=False)
        docker("image", "prune", "-f", check=False)
    raise RuntimeError(f"images of {repository} stay on the engine")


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
    page.js(LAG)
    start = time.monotonic()
    page.click("[data-install-state=install]", within=MODEL)
    page.wait_notice("success", NOTICE, timeout=300)
    elapsed = time.monotonic() - start
    lag = page.js("clearInterval(window.__lagTimer); return window.__lag")
    present = page.js("return window.__present")
    return elapsed, lag, present


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    clients = sys.argv[2:] or [harness.CLIENT]
    results = {c: {"page_install_s": [], "page_timer_worst_delay_ms": [], "page_layers_present": []} for c in clients}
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
                    elapsed, lag, present = page_pull(pages[client], reference, round_no)
                    results[client]["page_install_s"].append(round(elapsed, 2))
                    results[client]["page_timer_worst_delay_ms"].append(round(lag, 1))
                    results[client]["page_layers_present"].append(present)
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
