"""Start to the page's first command, and the memory of the client's processes.

The page's first command (load_env_config) is the first statement of its
module script, which runs right before DOMContentLoaded; the benchmark takes
that moment from the page's navigation timing and the client's start from
/proc (both on the wall clock), so the automation session that drives the
client does not count. Memory is the PSS of the client and every process it
started (WebKit's web and network processes), read from
/proc/<pid>/smaps_rollup once the page is up.
"""

import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from proc_stats import descendants, pss_kib, stat_fields  # noqa: E402
from harness import CLIENT, Client  # noqa: E402

RUNS = int(os.environ.get("STARTUP_RUNS", "6"))
TICKS = os.sysconf("SC_CLK_TCK")


def boot_time():
    with open("/proc/stat") as f:
        for line in f:
            if line.startswith("btime"):
                return int(line.split()[1])
    raise RuntimeError("no btime")




def client_pid():
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == CLIENT:
                    return int(entry)
            except OSError:
                pass
    raise RuntimeError("client not running")






times, memory = [], []
for run in range(RUNS):
    with Client() as client:
        pid = client_pid()
        started_ms = (boot_time() + int(stat_fields(pid)[19]) / TICKS) * 1000
        first_command_ms = client.execute("return performance.timing.domContentLoadedEventStart")
        times.append(first_command_ms - started_ms)
        time.sleep(2)
        memory.append(sum(pss_kib(p) for p in descendants(pid)) / 1024)

warm = times[1:] if len(times) > 1 else times
print(json.dumps({"runs": RUNS, "cold_ms": round(times[0]), "warm_median_ms": round(statistics.median(warm)),
                  "warm_ms": [round(t) for t in warm], "pss_mib_median": round(statistics.median(memory), 1)}))
