"""The job loop's page overhead in the real client, against localnet and a
private Docker engine.

1. Per job (JOBS single jobs one after another): "new_order" received to
   docker_run_container called, and the result line to the completion
   request, from the page's performance marks ("job:<id>:<step>").
2. BURST orders sent at once: all queued once, run one at a time, none lost;
   the wall time beyond the containers' own run time and the pauses
   (shortened to the periods below and subtracted), per job.
3. The log drawn anew, RENDER_ROUNDS times: 500 lines at once, so that every
   kept line is new, with the log at its newest line, scrolled to its
   oldest, and at its newest in a column taller than 1,260 px (the page
   zoomed out): the page's handling, update and layout until the lines
   stand ("sync"), and the time until the frame after them has been painted.
4. A container printing about 20,000 lines/s for FLOOD_SECONDS: the largest
   delay of a 10 ms page timer meanwhile (also apart for the job's start,
   the flood itself and the job's end), and whether the log holds the
   newest 500 lines.

Prints one JSON line. Environment: JOBS (default 20), BURST (100),
RENDER_ROUNDS (20), FLOOD_SECONDS (5), PARTS (default
"single,burst,render,flood"), SHOW_LOG.
"""

import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from engine_and_localnet import engine_and_localnet  # noqa: E402
from harness import Client, job_loop_periods, wait_for  # noqa: E402
from localnet import NO_PROXY  # noqa: E402
from train_session import dismiss_welcome  # noqa: E402

JOBS = int(os.environ.get("JOBS", "20"))
BURST = int(os.environ.get("BURST", "100"))
RENDER_ROUNDS = int(os.environ.get("RENDER_ROUNDS", "20"))
FLOOD_SECONDS = int(os.environ.get("FLOOD_SECONDS", "5"))
PARTS = os.environ.get("PARTS", "single,burst,render,flood").split(",")
PAUSE_MS, SUCCESS_MS = 100, 50
PERIODS = job_loop_periods(ping=1000, poll=60000, pause=PAUSE_MS, success=SUCCESS_MS)
MAKE_IMAGE = os.path.join(HERE, "..", "tests", "docker", "make_job_image.sh")

MARKS = """
const marks = {};
for (const m of performance.getEntriesByType("mark")) {
  if (m.name.startsWith("job:")) marks[m.name] = m.startTime;
}
return JSON.stringify(marks);
"""

# The timer's worst delay overall and in each phase of the flood job: before
# its first flood line (the job's start), while they pour in, and from its
# last line on (the result and the job's end).
TIMER = """
window.__lag = { max: 0, ticks: 0, lines: 0, inPage: 0, phase: "start", phases: { start: 0, flood: 0, end: 0 } };
const pageHandler = window.handleDockerLogs;
window.handleDockerLogs = (line) => {
  const t = performance.now();
  pageHandler(line);
  window.__lag.inPage += performance.now() - t;
  window.__lag.lines++;
  if (line === "last-line" || window.__lag.phase === "end") window.__lag.phase = "end";
  else if (line === "flood") window.__lag.phase = "flood";
};
let last = performance.now();
window.__lagTimer = setInterval(() => {
  const now = performance.now();
  const delay = now - last - 10;
  window.__lag.max = Math.max(window.__lag.max, delay);
  window.__lag.phases[window.__lag.phase] = Math.max(window.__lag.phases[window.__lag.phase], delay);
  window.__lag.ticks++;
  last = now;
}, 10);
"""

LOG_COLUMN = "document.querySelector('[data-testid=job-log-column]')"
# One round per entry of the log's scroll offsets: 500 lines of differing
# lengths pushed as the native side pushes them and written at once, the
# page's update awaited (its microtasks) and its layout forced; then the
# next frame. Answers the times, and the rounds whose newest line was not
# the one drawn at the bottom.
RENDER = """
const [offsets, done] = [arguments[0], arguments[arguments.length - 1]];
const column = LOG_COLUMN;
const afterFrame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
(async () => {
  const out = { sync: [], frame: [], wrong: 0 };
  for (const [round, offset] of offsets.entries()) {
    column.scrollTop = offset;
    await afterFrame();
    await afterFrame();
    const t0 = performance.now();
    for (let i = 0; i < 500; i++) window.handleDockerLogs(`round ${round} line ${i} ` + "word ".repeat(i % 40));
    window.__zevaJobLoop.state();
    for (let i = 0; i < 4; i++) await Promise.resolve();
    void column.scrollHeight;
    const t1 = performance.now();
    await afterFrame();
    out.sync.push(t1 - t0);
    out.frame.push(performance.now() - t0);
    const newest = document.querySelector('[data-testid=job-logs] p');
    if (offset === 0 && !newest?.textContent.startsWith(`[Docker] round ${round} line 499 `)) out.wrong++;
  }
  done(JSON.stringify(out));
})();
""".replace("LOG_COLUMN", LOG_COLUMN)


def figures(values):
    return {"median": round(statistics.median(values), 2), "max": round(max(values), 2)}


def main():
    with engine_and_localnet("bench-dockerd-") as (engine, net):
        measure(engine, net)


def measure(engine, net):
    denv = {**os.environ, "DOCKER_HOST": engine}
    client = None
    try:
        flood_image = "bench/flood:1"
        rounds = FLOOD_SECONDS * 10
        subprocess.run(["sh", MAKE_IMAGE, flood_image, json.dumps(
            ["sh", "-c", f"i=0; while [ $i -lt {rounds} ]; do yes flood | head -n 2000; sleep 0.1; i=$((i+1)); done; "
                         "echo last-line; echo '{\"status\":\"success\",\"output\":\"flood done\"}'"])],
                       check=True, env=denv)
        client = Client(env={**net.env, **NO_PROXY, "DOCKER_HOST": engine, "DOCKER_API_VERSION": "1.41",
                             "TEST_JOB_LOOP_PERIODS": PERIODS}).start()
        token = net.issue_token(net.members[0]["accountId"])["accessToken"]
        client.invoke("plugin:secure-store|insert", {"key": "accessToken", "value": token})
        # A member who leaves a job running has long dismissed the first
        # install's welcome, which would lie over the log.
        dismiss_welcome(client)
        client.execute("window.location.reload()")
        wait_for(lambda: client.execute("return !!window.__zevaJobLoop"), 60, "the main page")
        wait_for(lambda: any(s["models"] is not None for s in net.sockets("job")), 60, "register")

        def completed(ids):
            done = {c["jobId"] for c in net.completions() if c["status"] == 200}
            return all(i in done for i in ids)

        def marks():
            return json.loads(client.execute(MARKS))

        def idle():
            wait_for(lambda: json.loads(client.execute("return window.__zevaJobLoop.state()"))["pendingJobs"] == [],
                     60, "an empty queue")

        # 1. One job at a time, each sent to an idle consumer.
        single = []
        for _ in range(JOBS if "single" in PARTS else 0):
            idle()
            job_id = net.send_order(kind="inline", steps=1, stepMs=10)["order"]["id"]
            wait_for(lambda: completed([job_id]), 60, "the completion")
            single.append(job_id)
        m = marks()
        to_run = [m[f"job:{i}:run"] - m[f"job:{i}:order"] for i in single] or [0]
        to_complete = [m[f"job:{i}:complete"] - m[f"job:{i}:result"] for i in single] or [0]
        result = {"order_to_run_ms": {"median": round(statistics.median(to_run), 2), "max": round(max(to_run), 2)},
                  "result_to_completion_ms": {"median": round(statistics.median(to_complete), 2),
                                              "max": round(max(to_complete), 2)}}

        # 2. A burst of orders.
        idle()
        burst = [net.send_order(kind="inline", steps=1, stepMs=10)["order"]["id"]
                 for _ in range(BURST if "burst" in PARTS else 0)]
        wait_for(lambda: completed(burst), 600, "the burst's completions")
        if burst:
            m = marks()
            runs = sum(m[f"job:{i}:result"] - m[f"job:{i}:run"] for i in burst)
            first = min(m[f"job:{i}:order"] for i in burst)
            last = max(m[f"job:{i}:complete"] for i in burst)
            # The last job's own pause and success view come after its completion.
            waits = (BURST - 1) * (PAUSE_MS + SUCCESS_MS)
            # The native removal of each container, and the completion's
            # round trip, are Docker's and the network's time, shown apart.
            removals = sum(m[f"job:{i}:removed"] - m[f"job:{i}:remove"] for i in burst[:-1])
            completions = sum(m[f"job:{i}:completed"] - m[f"job:{i}:complete"] for i in burst[:-1])
            per_job_completions = {i: sum(1 for c in net.completions() if c["jobId"] == i) for i in burst}
            state = json.loads(client.execute("return window.__zevaJobLoop.state()"))
            ran_twice = [i for i in burst
                         if sum(1 for e in state["logs"] if e["message"] == f"\nPerforming job {i}") > 1]
            result["burst"] = {
                "orders": BURST, "completed_once": sum(1 for n in per_job_completions.values() if n == 1),
                "ran_twice": len(ran_twice),
                "overhead_per_job_ms": round((last - first - runs - waits) / BURST, 2),
                "of_which_container_removal_ms": round(removals / BURST, 2),
                "of_which_completion_round_trip_ms": round(completions / BURST, 2),
                "page_only_ms": round((last - first - runs - waits - removals - completions) / BURST, 2)}

        print(json.dumps(result), flush=True)
        # 3. The log drawn anew, at its newest line and at its oldest.
        if "render" in PARTS:
            idle()
            result["render_500_lines_ms"] = {}
            # The last: the page zoomed out, so that the column is taller
            # than 1,260 px (60 lines or more), as in a tall window.
            for name, offset, zoom in (("at_newest", 0, ""), ("at_oldest", -100000, ""),
                                       ("at_newest_tall_column", 0, "0.25")):
                client.execute("document.body.style.zoom = arguments[0]", zoom)
                times = json.loads(client.execute_async(RENDER, [offset] * RENDER_ROUNDS))
                result["render_500_lines_ms"][name] = {
                    "sync": figures(times["sync"][1:]), "frame": figures(times["frame"][1:]),
                    "rounds": RENDER_ROUNDS, "newest_line_wrong": times["wrong"],
                    "column_px": client.execute(f"return {LOG_COLUMN}.clientHeight"),
                    "lines_drawn": client.execute(f"return {LOG_COLUMN}.querySelectorAll('p').length")}
            client.execute("document.body.style.zoom = ''")
            client.execute(f"{LOG_COLUMN}.scrollTop = 0")
            print(json.dumps(result), flush=True)
        if "flood" not in PARTS:
            return
        # 4. A container flooding the log.
        order = net.send_order(kind="inline")["order"]
        wait_for(lambda: completed([order["id"]]), 60, "a warm-up job")
        client.execute(TIMER)
        flood = dict(order, id="flood-1", dockerConfig={"image": flood_image})
        started = time.monotonic()
        net.send_order(raw=flood)
        wait_for(lambda: any(c["jobId"] == "flood-1" for c in net.completions()), 300, "the flood job's end")
        ended = time.monotonic()
        # The container's lines may still be on their way into the page.
        has_last = "return JSON.parse(window.__zevaJobLoop.state()).logs.some((e) => e.message === '[Docker] last-line')"
        wait_for(lambda: client.execute(has_last), 300, "the flood's last line in the log")
        drained = time.monotonic()
        lag = client.execute("clearInterval(window.__lagTimer); return window.__lag")
        logs = json.loads(client.execute("return window.__zevaJobLoop.state()"))["logs"]
        flood_lines = [e["message"] for e in logs if e["message"].startswith("[Docker] ")]
        if os.environ.get("SHOW_LOG"):
            print(json.dumps([e["message"] for e in logs[:40]], indent=0))
        result["flood"] = {"seconds": FLOOD_SECONDS, "job_end_s": round(ended - started, 2),
                           "last_line_shown_s": round(drained - started, 2),
                           "timer_max_delay_ms": round(lag["max"], 2),
                           "timer_max_delay_ms_by_phase": {k: round(v, 1) for k, v in lag["phases"].items()},
                           "timer_ticks": lag["ticks"], "lines": lag["lines"],
                           "page_handler_ms_total": round(lag["inPage"], 1), "log_entries": len(logs),
                           "last_line_kept": "[Docker] last-line" in flood_lines}
        print(json.dumps(result))
    finally:
        if client:
            client.stop()


if __name__ == "__main__":
    main()
