"""Start to the main window shown by the page, memory and idle CPU.

The client runs without an automation session in a private Xvfb with a
private session bus and home: the clock starts when the process is spawned
and stops when the main window is mapped, which the page's root does on its
first render. Then, on the screen the page settles on, the PSS of the client
and every process it started, and their CPU time over IDLE_SECONDS.

Environment: PAGE_RUNS (default 6, the first is cold), IDLE_SECONDS (60),
and any client settings (e.g. the environment localnet prints).

    python3 bench/page_startup.py [client ...]

With several clients (paths of ZEVA_AI executables) the runs alternate
between them (A B A B), so that both see the same load; each gets its own
figures, keyed by its path.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from proc_stats import cpu_ticks, descendants, pss_kib  # noqa: E402
import harness  # noqa: E402
from harness import Display, SessionBus, wait_shown  # noqa: E402

RUNS = int(os.environ.get("PAGE_RUNS", "6"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "60"))
TICKS = os.sysconf("SC_CLK_TCK")


def one_run(client_path, measure_idle):
    home = tempfile.mkdtemp(prefix="zeva-bench-")
    display, bus = Display(), SessionBus()
    env = dict(os.environ)
    env.update({"DISPLAY": display.start(), "DBUS_SESSION_BUS_ADDRESS": bus.start(), "HOME": home,
                "XDG_RUNTIME_DIR": os.path.join(home, "run"), "GSETTINGS_BACKEND": "memory",
                "NO_AT_BRIDGE": "1", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    started = time.monotonic()
    client = subprocess.Popen([client_path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown, _ = wait_shown(env, "^Zeva AI - ")
        shown_ms = (shown - started) * 1000
        result = {"shown_ms": shown_ms}
        if measure_idle:
            time.sleep(5)  # the page settles on its screen
            pids = descendants(client.pid)
            result["pss_mib"] = sum(pss_kib(p) for p in pids) / 1024
            before = cpu_ticks(pids)
            time.sleep(IDLE_SECONDS)
            used = cpu_ticks(descendants(client.pid)) - before
            result["idle_cpu_percent_of_one_core"] = 100 * used / TICKS / IDLE_SECONDS
        return result
    finally:
        client.terminate()
        try:
            client.wait(10)
        except subprocess.TimeoutExpired:
            client.kill()
        display.stop()
        bus.stop()
        subprocess.run(["rm", "-rf", home])


def summary(runs):
    warm = [r["shown_ms"] for r in runs[1:]] or [runs[0]["shown_ms"]]
    return {
        "runs": len(runs),
        "cold_shown_ms": round(runs[0]["shown_ms"]),
        "warm_shown_median_ms": round(statistics.median(warm)),
        "warm_shown_ms": [round(t) for t in warm],
        "pss_mib": round(runs[-1]["pss_mib"], 1),
        "idle_cpu_percent_of_one_core": round(runs[-1]["idle_cpu_percent_of_one_core"], 2),
        "idle_seconds": IDLE_SECONDS,
    }


clients = [os.path.abspath(c) for c in sys.argv[1:]] or [harness.CLIENT]
runs = {c: [] for c in clients}
for i in range(RUNS):
    for c in clients:
        runs[c].append(one_run(c, measure_idle=(i == RUNS - 1)))
if len(clients) == 1:
    print(json.dumps({**summary(runs[clients[0]]), "load_average": os.getloadavg()[0]}))
else:
    print(json.dumps({"clients": {c: summary(r) for c, r in runs.items()}, "load_average": os.getloadavg()[0]}))
