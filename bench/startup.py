"""Start to the page's first commands, and the memory of the client's processes.

The page shows the window (created hidden) only after load_env_config has
answered, so the time from spawning the client to its window being mapped
bounds the time to the page's first command from above. Memory is the PSS of
the client and every process it started (WebKit's web, network and GPU
processes), read from /proc/<pid>/smaps_rollup once the page is up.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from harness import CLIENT, Display, SessionBus  # noqa: E402

RUNS = int(os.environ.get("STARTUP_RUNS", "6"))


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


display = Display()
bus = SessionBus()
env = dict(os.environ, DISPLAY=display.start(), DBUS_SESSION_BUS_ADDRESS=bus.start(), GSETTINGS_BACKEND="memory",
           NO_AT_BRIDGE="1", WEBKIT_DISABLE_DMABUF_RENDERER="1")
home = tempfile.mkdtemp(prefix="zeva-bench-")
env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
           XDG_RUNTIME_DIR=f"{home}/run")
os.makedirs(f"{home}/run", mode=0o700)
times, memory = [], []
try:
    for run in range(RUNS):
        start = time.monotonic()
        client = subprocess.Popen([CLIENT], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zeva AI - "], env=env,
                       stdout=subprocess.DEVNULL, timeout=60, check=True)
        times.append((time.monotonic() - start) * 1000)
        time.sleep(2)
        memory.append(sum(pss_kib(p) for p in descendants(client.pid)) / 1024)
        client.terminate()
        client.wait(20)
finally:
    display.stop()
    bus.stop()
    shutil.rmtree(home, ignore_errors=True)

warm = times[1:] if len(times) > 1 else times
print(json.dumps({"runs": RUNS, "cold_ms": round(times[0], 1), "warm_median_ms": round(statistics.median(warm), 1),
                  "pss_mib_median": round(statistics.median(memory), 1)}))
