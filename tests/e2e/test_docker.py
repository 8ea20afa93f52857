"""The Docker commands through the real client, against the test engine and
the local registry that CTest starts (fixtures dockerd and image_registry)."""

import json
import os
import signal
import subprocess
import unittest

from harness import Client, docker, wait_for, wait_for_exit

DOCKER_SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "docker")
REGISTRY_DIR = os.environ.get("ZEVA_IMAGE_REGISTRY_DIR", "")

COLLECT = """
window.__seen = [];
const page = window.handleDockerLogs;
window.handleDockerLogs = (line) => { window.__seen.push(line); if (page) page(line); };
const pulls = window.handleDockerPullingLogs;
window.handleDockerPullingLogs = (item) => { window.__seen.push(item); if (pulls) pulls(item); };
"""

# Jobs whose output the engine hands over in awkward pieces: name, the job's
# shell script, its result, and a line the page receives as it was written.
OUTPUT_JOBS = [
    # A line after a byte-order mark is no JSON: the page receives it as text.
    ("bom", "printf '\\357\\273\\277{\"status\":\"running\",\"message\":\"bom\"}\\n'; "
            "echo '{\"status\":\"success\",\"output\":\"b\"}'",
     {"status": "success", "output": "b"}, '\ufeff{"status":"running","message":"bom"}'),
    # Standard output cut mid-line, a standard error line between its parts.
    ("interleaved", "printf '{\"status\":\"success\",'; sleep 0.3; echo 'warning: slow disk' >&2; sleep 0.3; "
                    "echo '\"output\":\"i\"}'",
     {"status": "success", "output": "i"}, "warning: slow disk"),
    # The result line without a line feed, and the job goes on running.
    ("unended", "printf '{\"status\":\"success\",\"output\":\"u\"}'; sleep 0.3; echo after; sleep 300",
     {"status": "success", "output": "u"}, {"status": "success", "output": "u"}),
]

# A result line of several MiB, printed at once by a job that then exits: the
# engine ends the output shortly after the exit, so the whole line must be
# read by then.
LONG_FILLER = 6 * 1024 * 1024
LONG_RESULT = {"status": "success", "output": "A" * LONG_FILLER + "\u00e9"}
LONG_SCRIPT = (f"printf '{{\"status\":\"success\",\"output\":\"'; head -c {LONG_FILLER} /dev/zero | tr '\\000' A; "
               "printf '\\303\\251\"}\\n'")


class Docker(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image = "zeva-e2e/job:1"
        subprocess.run(["sh", os.path.join(DOCKER_SCRIPTS, "make_job_image.sh"), cls.image,
                        '["sh","-c","echo \'{\\"status\\":\\"running\\",\\"progress\\":50}\'; '
                        'echo \'{\\"__proto__\\":1,\\"__proto__\\":2}\'; echo plain text; '
                        'echo result > /tmp/out.txt; '
                        'echo \'{\\"status\\":\\"success\\",\\"output_path\\":\\"/tmp/out.txt\\"}\'"]'],
                       check=True)
        subprocess.run(["sh", os.path.join(DOCKER_SCRIPTS, "make_job_image.sh"), "zeva-e2e/long-result:1",
                        json.dumps(["sh", "-c", LONG_SCRIPT])], check=True)
        for name, script, _, _ in OUTPUT_JOBS:
            subprocess.run(["sh", os.path.join(DOCKER_SCRIPTS, "make_job_image.sh"), f"zeva-e2e/{name}:1",
                            json.dumps(["sh", "-c", script])], check=True)
        cls.client = Client().start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        docker("rm", "-f", "mervane-e2e-1", *(f"mervane-e2e-{name}" for name, _, _, _ in OUTPUT_JOBS),
               *(f"mervane-e2e-long-{turn}" for turn in range(3)), check=False)

    def seen(self):
        return json.loads(self.client.execute("return JSON.stringify(window.__seen)"))

    def test_ping(self):
        self.assertEqual(self.client.invoke("docker_ping"), {"ok": "OK"})

    def test_job_run_download_and_removal(self):
        self.client.execute(COLLECT)
        name = "mervane-e2e-1"
        run = self.client.invoke("docker_run_container",
                                 {"image": self.image, "name": name, "env": ["A=1"], "disableGpu": True})
        self.assertEqual(json.loads(run["ok"]), {"status": "success", "output_path": "/tmp/out.txt"})
        lines = self.seen()
        self.assertEqual(lines[:1], [{"status": "initializing", "message": f"Creating container {name}"}])
        self.assertIn({"status": "running", "progress": 50}, lines)
        self.assertIn("plain text", lines)
        # JSON that is no script expression (a key twice that a script may
        # name once) arrives as JSON and stops no line beside it.
        self.assertIn({"__proto__": 2}, lines)
        self.assertIn("Starting container monitoring task", lines)

        download = self.client.invoke("docker_download_from_container", {"container": name, "path": "/tmp/out.txt"})
        # The bytes travel apart from the answer, served once from the path it names.
        self.assertTrue(download["ok"].startswith("/.once/"), download)
        self.assertEqual(self.client.read_once(download["ok"]), b"result\n")
        self.assertIsNone(self.client.read_once(download["ok"]))
        self.assertEqual(self.client.invoke("docker_remove_container", {"container": name}), {"ok": None})
        gone = self.client.invoke("docker_remove_container", {"container": name})
        self.assertTrue(gone["err"].startswith(f"Failed to remove container {name}: "), gone)
        self.assertEqual(self.seen()[-1], gone["err"])

    def test_output_lines_as_the_job_wrote_them(self):
        self.client.execute(COLLECT)
        for name, _, result, line in OUTPUT_JOBS:
            with self.subTest(name):
                self.client.execute("window.__seen = []")
                run = self.client.invoke("docker_run_container", {
                    "image": f"zeva-e2e/{name}:1", "name": f"mervane-e2e-{name}", "disableGpu": True})
                self.assertEqual(json.loads(run["ok"]), result, run)
                self.assertIn(line, self.seen())
                self.assertEqual(self.client.invoke("docker_remove_container", {"container": f"mervane-e2e-{name}"}),
                                 {"ok": None})

    def test_a_long_result_line_comes_whole(self):
        for turn in range(3):
            with self.subTest(turn=turn):
                name = f"mervane-e2e-long-{turn}"
                run = self.client.invoke("docker_run_container", {
                    "image": "zeva-e2e/long-result:1", "name": name, "disableGpu": True}, timeout=120)
                self.assertIn("ok", run, str(run)[:300])
                self.assertEqual(json.loads(run["ok"]), LONG_RESULT)
                self.assertEqual(self.client.invoke("docker_remove_container", {"container": name}), {"ok": None})

    def test_image_list_pull_and_removal(self):
        with open(os.path.join(REGISTRY_DIR, "address")) as f:
            registry = f.read().strip()
        reference = f"{registry}/models/b:1"
        docker("rmi", "-f", reference, check=False)
        self.client.execute(COLLECT)
        self.assertEqual(self.client.invoke("docker_pull_image", {"image": reference, "prevImage": None}),
                         {"ok": None})
        records = [r for r in self.seen() if isinstance(r, dict)]
        self.assertTrue(records and all(r["imageName"] == reference for r in records))
        images = self.client.invoke("docker_get_list_images")["ok"]
        self.assertTrue(any(reference in (i.get("RepoTags") or []) for i in images))
        self.assertEqual(self.client.invoke("docker_remove_image", {"image": reference}), {"ok": None})
        self.assertEqual(self.seen()[-1], f"Successfully removed image: {reference}")

    def test_argument_rejections_of_async_commands(self):
        self.assertEqual(self.client.invoke("docker_pull_image", {"image": 5}), {
            "err": "invalid args `image` for command `docker_pull_image`: "
                   "invalid type: integer `5`, expected a string", "kind": "string"})
        self.assertEqual(self.client.invoke("docker_run_container", {}), {
            "err": "invalid args `image` for command `docker_run_container`: "
                   "command docker_run_container missing required key image", "kind": "string"})

    def test_remove_all_job_containers(self):
        self.assertEqual(self.client.invoke("docker_remove_all_mervane_containers"), {"ok": None})


QUIT_LIMIT_S = 6


def container_exists(name):
    return docker("inspect", name, check=False).returncode == 0


class QuitDuringAJob(unittest.TestCase):
    """Quitting while a job's monitor runs stops and removes the job's
    container within the quit's bound, then ends the client cleanly; under
    the AddressSanitizer build's client, without a finding (its reports go to
    the log files sanitize.sh checks)."""

    @classmethod
    def setUpClass(cls):
        cls.image = "zeva-e2e/long-job:1"
        subprocess.run(["sh", os.path.join(DOCKER_SCRIPTS, "make_job_image.sh"), cls.image,
                        '["sh","-c","echo started; sleep 300"]'], check=True)

    def quit_during_a_job(self, name, quit):
        # Not a job container's name: the page's clean-up of job containers in
        # the suites that run beside this one leaves it alone.
        docker("rm", "-f", name, check=False)
        try:
            with Client(env={"QUIT_CONTAINER_LIMIT_MS": str(QUIT_LIMIT_S * 1000)}) as client:
                client.execute(COLLECT)
                client.execute("""window.__run = null;
                                  window.__zeva_ipc.invoke("docker_run_container",
                                      { image: arguments[0], name: arguments[1], disableGpu: true })
                                    .then((v) => { window.__run = ["ok", v]; }, (e) => { window.__run = ["err", e]; });
                                  return true;""", self.image, name)
                state = wait_for(lambda: client.execute(
                    "return window.__run || (window.__seen.includes('started') ? ['running'] : null)"),
                                 180, "the job's first line")
                self.assertEqual(state, ["running"])
                pid = client.client_pid()
                self.assertIsNotNone(pid)
                self.assertTrue(container_exists(name))
                quit(client, pid)
                # The job ignores SIGTERM (a shell as the container's first
                # process): the engine kills it at the end of its grace.
                self.assertTrue(wait_for_exit(pid, QUIT_LIMIT_S + 5), "the client did not end")
                self.assertFalse(container_exists(name), "the job's container outlived the quit")
                with open(os.path.join(client.home, "driver.log")) as f:
                    log = f.read()
                self.assertNotIn("AddressSanitizer", log)
                self.assertNotIn("terminate called", log)
        finally:
            docker("rm", "-f", name, check=False)

    def test_a_stop_signal(self):
        self.quit_during_a_job("zeva-e2e-quit-1", lambda client, pid: os.kill(pid, signal.SIGTERM))

    def test_the_page_exit_call(self):
        self.quit_during_a_job("zeva-e2e-quit-2", lambda client, pid: client.execute(
            "setTimeout(() => window.__zeva_ipc.invoke('plugin:process|exit', { code: 0 }), 50); return true;"))


if __name__ == "__main__":
    unittest.main()
