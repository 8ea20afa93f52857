"""A 100 MiB model pull through the page against `docker pull` of the same
image from the same registry, side by side, and the page's responsiveness
meanwhile (the worst delay of a 10 ms page timer). Goals: page <= 1.05 x
docker pull; timer delay <= 50 ms.

    DOCKER_HOST=unix:///path/docker.sock python3 bench/models_pull.py [rounds]
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))

from localnet import Localnet  # noqa: E402
from models_client import ModelsClient, docker  # noqa: E402

MODEL = "mdl-bench-pull"

LAG = """
window.__lag = 0;
let last = performance.now();
clearInterval(window.__lagTimer);
window.__lagTimer = setInterval(() => {
  const now = performance.now();
  window.__lag = Math.max(window.__lag, now - last - 10);
  last = now;
}, 10);
"""


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    with Localnet(args=["--bench-model"]) as net:
        reference = net.model(MODEL)["dockerName"]
        page = ModelsClient(net).start()
        try:
            cli, ui, lags = [], [], []
            for _ in range(rounds):
                docker("rmi", "-f", reference, check=False)
                start = time.monotonic()
                docker("pull", reference)
                cli.append(time.monotonic() - start)
                docker("rmi", "-f", reference, check=False)

                page.open_models()
                page.js(LAG)
                start = time.monotonic()
                page.click("[data-install-state=install]", within=MODEL)
                page.wait_notice("success", "Pull Benchmark installed successfully", timeout=300)
                ui.append(time.monotonic() - start)
                lags.append(page.js("clearInterval(window.__lagTimer); return window.__lag"))
                docker("rmi", "-f", reference, check=False)
        finally:
            page.stop()
    best_cli, best_ui = min(cli), min(ui)
    print(json.dumps({
        "benchmark": "100 MiB model pull, page vs docker pull",
        "docker_pull_s": [round(t, 2) for t in cli],
        "page_install_s": [round(t, 2) for t in ui],
        "ratio_best": round(best_ui / best_cli, 3),
        "goal_ratio": 1.05,
        "page_timer_worst_delay_ms": [round(l, 1) for l in lags],
        "goal_delay_ms": 50,
    }))


if __name__ == "__main__":
    main()
