"""A job's long result line through the real client, against `docker run`
of the same image on the same private engine, in turn (A B A B).

The image prints one line {"status":"success","output":"AAA..."} of SIZE_MIB
MiB (default 8) with its line feed from a file it holds (`cat`) and exits. The client's figure is the
page's own: from its call of docker_run_container to the answer, timed with
performance.now() in the page, and when the result line's hand-over reached
handleDockerLogs. `docker run --rm` is timed around the tool, its output
read and counted. Every answer is checked to be the whole line.

    python3 bench/result_line.py            (ROUNDS, default 5; SIZE_MIB)

Needs a built tree (ZEVA_BUILD_DIR, default build/) and runs the client
under a private Xvfb. Prints one JSON line.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import Client  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "5"))
SIZE_MIB = int(os.environ.get("SIZE_MIB", "8"))
FIXTURE = os.path.join(HERE, "..", "tests", "docker", "dockerd_fixture.sh")
MAKE_IMAGE = os.path.join(HERE, "..", "tests", "docker", "make_job_image.sh")
IMAGE = f"zeva-bench/result-{SIZE_MIB}m:1"
HEAD, TAIL = '{"status":"success","output":"', '"}'
FILLER = SIZE_MIB * 1024 * 1024 - len(HEAD) - len(TAIL)
MAKE_LINE = f"(printf '{HEAD}'; head -c {FILLER} /dev/zero | tr '\\000' A; printf '{TAIL}\\n') > /line"

RUN = """
const [name, image, filler, done] = [arguments[0], arguments[1], arguments[2], arguments[arguments.length - 1]];
const expected = '{"status":"success","output":"' + "A".repeat(filler) + '"}';
const page = window.handleDockerLogs;
let pushed = null;
const steps = {};
window.handleDockerLogs = (line) => {
  const now = performance.now();
  if (pushed === null && line && typeof line === "object" && line.status === "success") pushed = now;
  const text = typeof line === "string" ? line : (line && line.message) || "";
  for (const step of ["Creating", "Starting", "Attaching", "Reading container log output", "Processing"]) {
    if (text.startsWith(step) && !(step in steps)) steps[step] = (now - start) / 1000;
  }
  if (page) page(line);
};
const start = performance.now();
window.__zeva_ipc.invoke("docker_run_container", { image, name, disableGpu: true }).then(
  (line) => {
    const end = performance.now();
    window.handleDockerLogs = page;
    done({ seconds: (end - start) / 1000, pushedAt: pushed === null ? null : (pushed - start) / 1000,
           size: line.length, whole: line === expected, steps });
  },
  (error) => { window.handleDockerLogs = page; done({ error: String(error) }); });
"""


def main():
    engine_dir = tempfile.mkdtemp(prefix="zeva-result-line-")
    subprocess.run(["sh", FIXTURE, "start", engine_dir], check=True)
    host = f"unix://{engine_dir}/docker.sock"
    env = {**os.environ, "DOCKER_HOST": host}
    os.environ["DOCKER_HOST"] = host
    client = None
    try:
        # The line is made once, into the image: the runs only print it.
        subprocess.run(["sh", MAKE_IMAGE, IMAGE + "-maker", json.dumps(["sh", "-c", MAKE_LINE])],
                       check=True, env=env)
        subprocess.run(["docker", "run", "--name", "zeva-bench-line-maker", IMAGE + "-maker"], check=True, env=env)
        subprocess.run(["docker", "commit", "-c", 'CMD ["cat","/line"]', "zeva-bench-line-maker", IMAGE],
                       check=True, env=env, capture_output=True)
        subprocess.run(["docker", "rm", "zeva-bench-line-maker"], check=True, env=env, capture_output=True)
        client = Client(env={"DOCKER_HOST": host}).start()
        ours, pushed, tool, whole, steps = [], [], [], 0, []
        for i in range(ROUNDS + 1):
            name = f"mervane-bench-result-{i}"
            got = client.execute_async(RUN, name, IMAGE, FILLER, timeout=120)
            subprocess.run(["docker", "rm", "-f", name], env=env, capture_output=True)
            start = time.monotonic()
            out = subprocess.run(["docker", "run", "--rm", IMAGE], env=env, capture_output=True).stdout
            tool_seconds = time.monotonic() - start
            if i == 0:
                continue  # the first turn of each warms the engine and the page
            if "error" in got:
                print(f"round {i}: {got['error']}", file=sys.stderr)
                continue
            ours.append(got["seconds"])
            pushed.append(got["pushedAt"])
            steps.append(got["steps"])
            tool.append(tool_seconds)
            whole += 1 if got["whole"] and len(out) == FILLER + len(HEAD) + len(TAIL) + 1 else 0
        print(json.dumps({
            "size_mib": SIZE_MIB, "rounds": ROUNDS, "load_average": os.getloadavg()[0],
            "client_median_s": round(statistics.median(ours), 3),
            "client_runs_s": [round(s, 3) for s in ours],
            "result_pushed_median_s": round(statistics.median(p for p in pushed if p is not None), 3)
            if any(p is not None for p in pushed) else None,
            "docker_run_median_s": round(statistics.median(tool), 3),
            "ratio": round(statistics.median(ours) / statistics.median(tool), 2),
            "whole": f"{whole}/{len(ours)}",
            "steps_s": {k: round(statistics.median(s[k] for s in steps if k in s), 3) for k in steps[0]} if steps else {},
        }))
    finally:
        if client:
            client.stop()
        subprocess.run(["sh", FIXTURE, "stop", engine_dir], check=False)


if __name__ == "__main__":
    main()
