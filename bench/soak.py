#!/usr/bin/python3
"""Hours of use in a short time: the real client on the train page against
localnet and a private Docker engine, with the tray on a private session bus.

Meanwhile, each at its own period:
- a job with result files ("file" orders on the job socket) every
  SOAK_JOB_MIN_S..SOAK_JOB_MAX_S seconds (10..20);
- the job socket dropped by localnet every SOAK_DROP_S (300);
- the language changed through the profile's language chooser every
  SOAK_LANGUAGE_S (120);
- an update check every SOAK_UPDATE_S (60): a newer version is published on
  localnet, the tray's "Check for updates" is clicked and the offer put off
  with "Later" (the page's own periodic check runs every 3 minutes and has no
  shorter test period, so the script forces checks the way a user does);
- the window hidden for SOAK_HIDDEN_S (20) every SOAK_HIDE_S (150), then shown.

Sampled every SOAK_SAMPLE_S (30): RSS, PSS and open descriptors of each of the
client's processes, and the shell's resource and listener counts
(test_shell_handles). The growth is taken from the sample at
SOAK_BASELINE_MIN minutes (5) to the end; a run no longer than that takes
its baseline from the first sample after SOAK_SETTLE_S (30).

    ZEVA_BUILD_DIR=build taskset -c 2-7 bench/soak.py            # 30 minutes
    SOAK_MINUTES=4 SOAK_LANGUAGE_S=40 SOAK_DROP_S=70 SOAK_UPDATE_S=30 bench/soak.py

Prints one JSON object, with the times each action was tried and its
failures; a run in which an action failed or a job was not completed and
credited exactly once ends with status 1. SOAK_TRACE=1 prints each sample
on stderr.
"""

import json
import os
import random
import sys
import time
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import train_session as ts  # noqa: E402
from engine_and_localnet import engine_and_localnet  # noqa: E402
from harness import Client, wait_for  # noqa: E402
from proc_stats import comm, descendants, fd_count, private_kib, pss_kib, rss_kib, stat_fields  # noqa: E402
from signin_page import Page  # noqa: E402
from test_tray import Bus  # noqa: E402


def setting(name, default):
    return float(os.environ.get(name, default))


MINUTES = setting("SOAK_MINUTES", 30)
JOB_MIN_S, JOB_MAX_S = setting("SOAK_JOB_MIN_S", 10), setting("SOAK_JOB_MAX_S", 20)
DROP_S = setting("SOAK_DROP_S", 300)
LANGUAGE_S = setting("SOAK_LANGUAGE_S", 120)
UPDATE_S = setting("SOAK_UPDATE_S", 60)
HIDE_S, HIDDEN_S = setting("SOAK_HIDE_S", 150), setting("SOAK_HIDDEN_S", 20)
SAMPLE_S = setting("SOAK_SAMPLE_S", 30)
BASELINE_MIN = setting("SOAK_BASELINE_MIN", 5)
SETTLE_S = setting("SOAK_SETTLE_S", 30)
TRACE = bool(os.environ.get("SOAK_TRACE"))
LANGUAGES = ["de-DE", "zh-CN", "el-GR", "zh-TW", "en-US"]
TICK = os.sysconf("SC_CLK_TCK")


def log(*parts):
    if TRACE:
        print(time.strftime("%H:%M:%S"), *parts, file=sys.stderr, flush=True)


class Soak:
    def __init__(self, net, client, bus):
        self.net, self.client, self.bus = net, client, bus
        self.page = Page(client)
        self.tray = None
        self.sent = {}          # job id -> reward
        self.undelivered = 0    # orders that found no job socket (sent again later)
        self.counts = {"languages": 0, "update_checks": 0, "offers_put_off": 0, "drops": 0, "hides": 0}
        self.attempts = {}      # action -> times tried
        self.failures = []
        self.samples = []
        self.cpu = {}           # pid -> (name, first ticks, last ticks)
        self.version = [0, 2, 3]
        self.language = 0

    # --- the actions -------------------------------------------------------
    def job(self):
        answer = self.net.send_order(kind="file", model=self.net.info["defaultModelId"])
        if not answer["deliveredTo"]:
            self.undelivered += 1
            return False
        self.sent[answer["order"]["id"]] = answer["order"]["reward"]
        return True

    def put_off_offers(self):
        """Puts off every update offer, also one that the page's own periodic
        check opens meanwhile, until no dialog is in sight."""
        def settled():
            if self.page.js("const b = document.querySelector('[data-testid=update-later]');"
                            "return !!b && getComputedStyle(b).visibility !== 'hidden'"):
                self.page.click("[data-testid=update-later]")
                self.counts["offers_put_off"] += 1
                self.page.wait_gone("[data-testid=update-later]", 10)
            return not self.page.shown_dialogs()
        try:
            wait_for(settled, 30, "every dialog in sight to go")
        except TimeoutError as e:
            raise TimeoutError(f"{e}: {self.page.shown_dialogs()}") from None

    def change_language(self):
        self.put_off_offers()
        code = LANGUAGES[self.language % len(LANGUAGES)]
        self.language += 1
        self.page.open_profile()
        self.page.click("[data-testid=profile-language]")
        self.page.click(f"[role=dialog] button[data-code='{code}']")
        # OK: the last button of the chooser's own dialog.
        self.page.js("const row = document.querySelector(arguments[0]);"
                     "[...row.closest('[role=dialog]').querySelectorAll('button')].pop().click()",
                     f"[role=dialog] button[data-code='{code}']")
        wait_for(lambda: self.page.js("return localStorage.getItem('i18nextLng')") == code, 20, f"the language {code}")
        self.counts["languages"] += 1

    def current_tray(self):
        """The tray's latest bus name: it registers again when it is built anew."""
        while not self.bus.lines.empty():
            line = self.bus.lines.get()
            if line.startswith("registered"):
                self.tray = line.split(" ", 1)[-1]
        return self.tray

    def check_for_updates(self):
        self.put_off_offers()
        self.version[2] += 1
        self.net.publish_update(".".join(map(str, self.version)), notes="Soak")
        time.sleep(1)  # a tray built anew after a language change registers first
        called = self.bus.call(self.current_tray(), "/MenuBar", "com.canonical.dbusmenu.Event", "2", "clicked", "<0>", "0")
        if called.returncode:
            raise RuntimeError(f"the tray's menu: {called.stderr.strip()}")
        self.counts["update_checks"] += 1
        self.page.wait_for("[data-testid=update-later]", 30)
        self.put_off_offers()

    def drop_socket(self):
        self.net.disconnect_sockets("job")
        self.counts["drops"] += 1

    def hide(self):
        answer = self.client.invoke("plugin:window|hide")
        if "ok" not in answer:
            raise RuntimeError(f"hide: {answer}")
        self.counts["hides"] += 1

    def show(self):
        answer = self.client.invoke("plugin:window|show")
        if "ok" not in answer:
            raise RuntimeError(f"show: {answer}")

    # --- the measurements --------------------------------------------------
    def processes(self):
        driver = self.client.driver.pid
        return [p for p in descendants(driver) if p != driver]

    def sample(self, elapsed):
        procs = {}
        for pid in self.processes():
            name = comm(pid)
            procs[f"{name}:{pid}"] = {"name": name, "pid": pid, "rss_kib": rss_kib(pid), "pss_kib": pss_kib(pid),
                                      "private_kib": private_kib(pid), "fds": fd_count(pid)}
            try:
                fields = stat_fields(pid)
                ticks = int(fields[11]) + int(fields[12])
                first = self.cpu.get(pid, (name, ticks, ticks))[1]
                self.cpu[pid] = (name, first, ticks)
            except OSError:
                pass
        handles = self.client.invoke("test_shell_handles").get("ok")
        entry = {"t_s": round(elapsed, 1), "processes": procs, "handles": handles, "load": os.getloadavg()[0]}
        self.samples.append(entry)
        log("sample", round(elapsed), {k: (v["rss_kib"], v["pss_kib"], v["private_kib"], v["fds"]) for k, v in procs.items()},
            handles, "jobs", len(self.sent))
        return entry

    # --- the run -----------------------------------------------------------
    def run(self):
        seconds = MINUTES * 60
        start = self.start = time.monotonic()
        next_at = {"job": 0.0, "drop": DROP_S, "language": LANGUAGE_S, "update": UPDATE_S, "hide": HIDE_S,
                   "sample": 0.0}
        shown_at = None
        actions = {"drop": self.drop_socket, "language": self.change_language, "update": self.check_for_updates}
        periods = {"drop": DROP_S, "language": LANGUAGE_S, "update": UPDATE_S}
        while True:
            now = time.monotonic() - start
            if now >= seconds:
                break
            if now >= next_at["sample"]:
                self.sample(now)
                next_at["sample"] += SAMPLE_S
            if now >= next_at["job"]:
                self.attempts["job"] = self.attempts.get("job", 0) + 1
                try:
                    delivered = self.job()
                except Exception as e:  # noqa: BLE001 - a soak notes faults and goes on
                    self.failures.append({"t_s": round(now), "action": "job", "error": str(e)[:300]})
                    delivered = False
                next_at["job"] = now + (random.uniform(JOB_MIN_S, JOB_MAX_S) if delivered else 2)
            if shown_at is not None and now >= shown_at:
                self.attempt(now, "show", self.show)
                shown_at = None
            elif shown_at is None and now >= next_at["hide"]:
                if self.attempt(now, "hide", self.hide):
                    shown_at = now + HIDDEN_S
                next_at["hide"] += HIDE_S
            for name, action in actions.items():
                if now >= next_at[name]:
                    self.attempt(now, name, action)
                    next_at[name] = time.monotonic() - start + periods[name]
            time.sleep(0.5)
        if shown_at is not None:
            self.attempt(seconds, "show", self.show)
        return time.monotonic() - start

    def attempt(self, now, name, action):
        self.attempts[name] = self.attempts.get(name, 0) + 1
        try:
            action()
            log(name)
            return True
        except Exception as e:  # noqa: BLE001
            self.failures.append({"t_s": round(now), "action": name, "error": str(e)[:300]})
            log(name, "failed", e)
            return False


def growth(a, b):
    return round((b - a) / a * 100, 1) if a else None


def failures_by_action(failures):
    return dict(Counter(f["action"] for f in failures))


def faults(result):
    """What makes the run a failing one: an action that failed, or a job not
    completed and credited exactly once."""
    jobs = result["jobs"]
    found = [f"{n} failed {a}" for a, n in result["failures_by_action"].items()]
    if jobs["completed_twice_or_more"] or jobs["failed_completion"] or jobs["never_completed"]:
        found.append("jobs not completed exactly once")
    if not jobs["credited_exactly"]:
        found.append("balance not credited exactly")
    return found


def report(soak, elapsed, balance_start, balance_end, completions):
    first, last = soak.samples[0], soak.samples[-1]
    baseline_at = BASELINE_MIN * 60 if MINUTES > BASELINE_MIN else SETTLE_S
    baseline = next((s for s in soak.samples if s["t_s"] >= baseline_at), last)
    processes = []
    for key, end in last["processes"].items():
        base = baseline["processes"].get(key)
        start = first["processes"].get(key)
        processes.append({
            "name": end["name"], "pid": end["pid"],
            "rss_kib": {"start": start and start["rss_kib"], "baseline": base and base["rss_kib"],
                        "end": end["rss_kib"], "growth_percent": base and growth(base["rss_kib"], end["rss_kib"])},
            "pss_kib": {"start": start and start["pss_kib"], "baseline": base and base["pss_kib"],
                        "end": end["pss_kib"], "growth_percent": base and growth(base["pss_kib"], end["pss_kib"])},
            "private_kib": {"start": start and start["private_kib"], "baseline": base and base["private_kib"],
                            "end": end["private_kib"],
                            "growth_percent": base and growth(base["private_kib"], end["private_kib"])},
            "fds": {"start": start and start["fds"], "baseline": base and base["fds"], "end": end["fds"]},
        })
    gone = [k for k in first["processes"] if k not in last["processes"]]
    per_job = {}
    for c in completions:
        if c["jobId"] in soak.sent:
            per_job.setdefault(c["jobId"], []).append(c["status"])
    ok = {i for i, statuses in per_job.items() if 200 in statuses}
    rewards = round(sum(soak.sent[i] for i in ok), 2)
    ticks = sum(last_t - first_t for _, first_t, last_t in soak.cpu.values())
    run_s = last["t_s"] - first["t_s"]
    loads = [s["load"] for s in soak.samples]
    return {
        "minutes": MINUTES, "elapsed_s": round(elapsed, 1),
        "periods_s": {"job": [JOB_MIN_S, JOB_MAX_S], "socket_drop": DROP_S, "language": LANGUAGE_S,
                      "update_check": UPDATE_S, "hide": HIDE_S, "hidden": HIDDEN_S, "sample": SAMPLE_S},
        "baseline_t_s": baseline["t_s"], "end_t_s": last["t_s"],
        "processes": processes, "processes_gone": gone,
        "handles": {"start": first["handles"], "baseline": baseline["handles"], "end": last["handles"]},
        "jobs": {"sent": len(soak.sent), "undelivered_orders_resent": soak.undelivered,
                 "completed_once": sum(1 for s in per_job.values() if len(s) == 1 and s == [200]),
                 "completed_twice_or_more": sum(1 for s in per_job.values() if len(s) > 1),
                 "never_completed": len(soak.sent) - len(per_job),
                 "failed_completion": sum(1 for s in per_job.values() if 200 not in s),
                 "rewards_of_completed": rewards, "balance_delta": round(balance_end - balance_start, 2),
                 "credited_exactly": round(balance_end - balance_start, 2) == rewards},
        "actions": soak.counts, "attempts": soak.attempts,
        "failures_by_action": failures_by_action(soak.failures), "failures": soak.failures,
        "cpu_percent_of_one_core": round(ticks / TICK / run_s * 100, 2) if run_s > 0 else None,
        "load_average": {"start": first["load"], "end": list(os.getloadavg()),
                         "sampled_1min": {"min": min(loads), "mean": round(sum(loads) / len(loads), 2),
                                          "max": max(loads)}},
        "cpus_allowed": sorted(os.sched_getaffinity(0)),
    }


def main():
    with engine_and_localnet("soak-dockerd-") as (engine, net):
        result = soak_on(engine, net)
    found = faults(result)
    if found:
        print("soak failed: " + "; ".join(found), file=sys.stderr)
        sys.exit(1)


def soak_on(engine, net):
    client = bus = None
    try:
        bus = Bus()
        client = Client(env=ts.client_env(net, {"DOCKER_HOST": engine, "DOCKER_API_VERSION": "1.41",
                                                "DBUS_SESSION_BUS_ADDRESS": bus.address})).start()
        soak = Soak(net, client, bus)
        soak.tray = bus.expect("registered", 30)
        ts.sign_in(client, net)
        soak.page.wait_job_page()
        wait_for(lambda: any(s["models"] is not None for s in net.sockets("job")), 90, "the job socket's register")
        balance_start = net.balance()
        elapsed = soak.run()
        # Jobs still on their way finish before the count.
        try:
            wait_for(lambda: {c["jobId"] for c in net.completions() if c["status"] == 200} >= set(soak.sent),
                     180, "every job's completion")
        except Exception as e:  # noqa: BLE001
            soak.failures.append({"t_s": round(elapsed), "action": "final wait", "error": str(e)[:300]})
        soak.sample(time.monotonic() - soak.start)
        result = report(soak, elapsed, balance_start, net.balance(), net.completions())
        print(json.dumps(result), flush=True)
        return result
    finally:
        if client:
            client.stop()
        if bus:
            bus.stop()


if __name__ == "__main__":
    main()
