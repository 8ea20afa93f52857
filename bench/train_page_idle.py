#!/usr/bin/python3
"""Idle cost of the train page in the real client against localnet: CPU of
the client and its web processes over a window (every timer of the page
running: GPU facts each second, overview every 2 s, ping every 3 s, poll
every 5 s, the clip playing), then the same window with the clip paused, so
the clip's share shows; then with the window hidden to the tray; and the PSS of all the client's processes.

    ZEVA_BUILD_DIR=build bench/train_page_idle.py [seconds]

Prints one JSON object. Run it on a quiet machine: the figures are CPU time
of these processes only, but a loaded machine slows everything."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import train_session as ts  # noqa: E402
from harness import Client, wait_for  # noqa: E402
from localnet import Localnet  # noqa: E402
from proc_stats import cpu_ticks, descendants, pss_kib  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def client_processes(driver_pid):
    """The client and its web processes (everything below the driver but the driver)."""
    return [p for p in descendants(driver_pid) if p != driver_pid]


def cpu_seconds(pids):
    return cpu_ticks(pids) / TICK


def pss_mib(pids):
    return sum(pss_kib(p) for p in pids) / 1024


def window(pids, seconds):
    start_cpu, start = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pids) - start_cpu) / (time.monotonic() - start) * 100


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    net = Localnet(registry=False).start()
    client = Client(env=ts.client_env(net)).start()
    try:
        # A member who leaves the page open has long dismissed the first
        # install's welcome, which lies over the page until then.
        ts.dismiss_welcome(client)
        ts.sign_in(client, net)
        time.sleep(10)  # start-up work settles
        pids = client_processes(client.driver.pid)
        with_clip = window(pids, seconds)
        pss = pss_mib(pids)
        # The clip is stopped the way the page stops it: it runs out.
        client.execute("document.querySelector('[data-testid=training-video]').loop = false")
        wait_for(lambda: client.execute("return document.querySelector('[data-testid=training-video]').ended"), 10,
                 "the clip to run out")
        without_clip = window(pids, seconds)
        client.execute("const v = document.querySelector('[data-testid=training-video]'); v.play(); v.loop = true")
        # Hidden to the tray, as the close question's "hide" answer does.
        client.invoke("plugin:window|hide", {"label": "main"})
        time.sleep(2)
        hidden = window(pids, seconds)
        print(json.dumps({
            "seconds": seconds,
            "processes": len(pids),
            "cpu_percent_of_one_core": round(with_clip, 2),
            "cpu_percent_clip_paused": round(without_clip, 2),
            "clip_share_percent": round(with_clip - without_clip, 2),
            "cpu_percent_hidden": round(hidden, 2),
            "pss_mib": round(pss, 1),
            "load_average": os.getloadavg()[0],
        }))
    finally:
        client.stop()
        net.stop()


if __name__ == "__main__":
    main()
