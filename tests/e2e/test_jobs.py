"""The job loop in the real client: jobs from localnet's job socket and its
start-job poll run as containers on the test engine (images from localnet's
registry), their results reach localnet and the member is credited; and the
faults: dropped socket, failing upload, hung completion, duplicate and
malformed orders, a 401 during a job, the engine going away during a job, a
completion credited whose answer is lost, an order offered again after its
job left the queue, which runs again.

The client runs with shortened periods of the job loop
(TEST_JOB_LOOP_PERIODS, read only under --test-automation). The member is
signed in by storing a localnet token in the protected record store through
the page's bridge and reloading the page, whose start-up then reads it."""

import json
import os
import subprocess
import time
import unittest

from engine_switch import EngineSwitch
from harness import Client, docker, job_loop_periods, wait_for
from localnet import NO_PROXY, Localnet

ENGINE = os.environ.get("DOCKER_HOST", "")
PERIODS = job_loop_periods(request=2500, upload=2500)


def job_containers():
    names = docker("ps", "-a", "--filter", "name=mervane", "--format", "{{.Names}}").stdout.split()
    return sorted(names)


class JobLoop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = Localnet(registry=True).start()
        cls.member = cls.net.members[0]["accountId"]
        for model_id in (cls.net.info["defaultModelId"], "mdl-image-studio"):
            docker("pull", cls.net.model(model_id)["dockerName"])
        cls.switch = EngineSwitch(ENGINE.removeprefix("unix://")).start()
        env = {**cls.net.env, **NO_PROXY, "DOCKER_HOST": cls.switch.address, "DOCKER_API_VERSION": "1.41",
               "TEST_JOB_LOOP_PERIODS": PERIODS}
        cls.client = Client(env=env).start()
        cls.sign_in()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.switch.stop()
        for name in job_containers():
            docker("rm", "-f", name, check=False)
        cls.net.stop()

    @classmethod
    def sign_in(cls):
        cls.token = cls.net.issue_token(cls.member)["accessToken"]
        cls.client.store_token(cls.token)
        cls.client.execute("window.location.reload()")
        wait_for(lambda: cls.client.execute("return !!window.__zevaJobLoop && location.pathname.startsWith('/main')"),
                 60, "the signed-in main page")
        wait_for(lambda: any(s["models"] is not None for s in cls.net.sockets("job")), 60, "the job socket's register")

    def setUp(self):
        self.net.clear_faults()
        self.wait_idle()
        self.log_mark = len(self.state()["logs"])

    # What the page shows and what localnet saw.
    def state(self):
        return json.loads(self.client.execute("return window.__zevaJobLoop.state()"))

    def new_lines(self):
        """Job-log lines added since setUp, oldest first, as "level: text"."""
        logs = self.state()["logs"]
        fresh = logs[:max(0, len(logs) - self.log_mark)] if len(logs) < 500 else logs
        return [f"{e['level']}: {e['message']}" for e in reversed(fresh)]

    def settled_polls(self, quiet=1.0, timeout=20):
        """The latest request's seq, once no start-job poll has arrived for
        `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            since = max([r["seq"] for r in self.net.requests()] or [0])
            time.sleep(quiet)
            if not self.net.requests(path="/api/v3/ai/start-job", since=since):
                return since
            if time.monotonic() > deadline:
                raise TimeoutError("the start-job polls did not stop")

    def wait_idle(self, timeout=60):
        wait_for(lambda: self.state()["pendingJobs"] == [], timeout, "an empty job queue")

    @staticmethod
    def containers_made(job_id, since):
        """How many containers the engine has created for the job since
        `since` (a Unix time)."""
        events = docker("events", "--since", f"{since:.3f}", "--until", f"{time.time():.3f}",
                        "--filter", "type=container", "--filter", "event=create",
                        "--filter", f"container=mervane-{job_id}", "--format", "{{.Actor.Attributes.name}}").stdout
        return events.split().count(f"mervane-{job_id}")

    def completions_of(self, job_id):
        return [c for c in self.net.completions() if c["jobId"] == job_id]

    def wait_line(self, text, timeout=60):
        wait_for(lambda: any(text in line for line in self.new_lines()), timeout, repr(text))

    def assert_clean(self, job_ids):
        """No job ran twice, each completion was sent at most once and no job
        container is left."""
        lines = self.new_lines()
        for job_id in job_ids:
            self.assertLessEqual(sum(line == f"info: \nPerforming job {job_id}" for line in lines), 1, job_id)
            self.assertLessEqual(len(self.completions_of(job_id)), 1, job_id)
        wait_for(lambda: job_containers() == [], 30, "no job container left")

    def send(self, **order):
        sent = self.net.send_order(**order)
        self.assertTrue(sent["deliveredTo"], sent)
        return sent["order"]["id"] if sent["order"] else None

    # The main paths.
    def test_01_socket_job_with_a_result_file(self):
        before = self.net.balance(self.member)
        job_id = self.send(kind="file", steps=2, stepMs=100)
        wait_for(lambda: self.completions_of(job_id), 60, "the completion")
        self.wait_idle()
        [completion] = self.completions_of(job_id)
        self.assertEqual((completion["path"], completion["status"], completion["accountId"]),
                         ("/api/v6/prompt-app/complete-job", 200, self.member))
        [upload] = [u for u in self.net.uploads() if u["name"].endswith(f"-{job_id}-out.png")]
        self.assertEqual(upload["contentType"], "image/png")
        image = self.net.model("mdl-image-studio")["dockerName"]
        original = subprocess.run(["docker", "run", "--rm", "--entrypoint", "cat", image, "/assets/result.png"],
                                  check=True, capture_output=True, timeout=60,
                                  env={**os.environ, "DOCKER_HOST": ENGINE}).stdout
        self.assertEqual(self.net.upload_bytes(upload["name"]), original)
        reward = completion["credited"]
        self.assertEqual(round(self.net.balance(self.member) - before, 2), reward)
        self.assertIn(f"success: Job {job_id} completed, {reward} ZEVA added to your balance", self.new_lines())
        self.assert_clean([job_id])

    def test_02_inline_job(self):
        job_id = self.send(kind="inline", steps=2, stepMs=100)
        wait_for(lambda: self.completions_of(job_id), 60, "the completion")
        self.wait_idle()
        [completion] = self.completions_of(job_id)
        self.assertEqual(completion["path"], "/api/v3/ai/complete-job")
        self.assertEqual(completion["body"]["payload"], f"Generated text for {job_id}")
        lines = self.new_lines()
        self.assertIn(f"info: [WS] New job received: {job_id}", lines)
        self.assertTrue(any(line.startswith("info: Loading") for line in lines), lines)
        self.assert_clean([job_id])

    def test_03_polled_job(self):
        job_id = self.net.queue_job(kind="inline", steps=1, stepMs=50)["id"]
        wait_for(lambda: self.completions_of(job_id), 60, "the completion of the polled job")
        self.wait_idle()
        self.assertEqual(self.completions_of(job_id)[0]["status"], 200)
        self.assert_clean([job_id])

    def test_03b_result_line_unended_or_cut_by_standard_error(self):
        for kind in ("unended", "interleaved"):
            with self.subTest(kind):
                job_id = self.send(kind=kind, steps=1, stepMs=300)
                wait_for(lambda: self.completions_of(job_id), 60, f"the completion of the {kind} job")
                self.wait_idle()
                [completion] = self.completions_of(job_id)
                self.assertEqual((completion["status"], completion["body"]["payload"]),
                                 (200, f"Generated text for {job_id}"))
                self.assert_clean([job_id])
        self.assertIn("info: [Docker] warning: the disk is slow", self.new_lines())

    def test_04_failing_job(self):
        job_id = self.send(kind="fail", steps=1, stepMs=50)
        self.wait_line(f"Performing job {job_id}")
        self.wait_line("(Code: RUN_CONTAINER_FAILED)")
        self.wait_idle()
        lines = self.new_lines()
        self.assertIn("error: The model ran out of memory", lines)
        self.assertIn("error: Failed to run container: No output found, did Docker run successfully? "
                      "(Code: RUN_CONTAINER_FAILED)", lines)
        self.assertEqual(self.completions_of(job_id), [])
        self.assert_clean([job_id])

    # The faults.
    def test_05_duplicate_and_malformed_orders(self):
        self.net.set_fault("socket:job", duplicateOrder=True, times=1)
        job_id = self.send(kind="inline", steps=1, stepMs=50)
        wait_for(lambda: self.completions_of(job_id), 60, "the completion")
        self.net.set_fault("socket:job", malformedOrder=True, times=1)
        self.send(kind="inline")
        self.wait_idle()
        lines = self.new_lines()
        self.assertIn(f"error: [WS] Invalid job data: Job {job_id} is already in the queue", lines)
        malformed = [line for line in lines if line.startswith("error: [WS] Invalid job data: \n")]
        self.assertEqual(len(malformed), 1, lines)
        self.assertIn("reward", malformed[0])
        self.assertIn("orderId", malformed[0])
        self.assert_clean([job_id])

    def test_06_upload_answered_500(self):
        self.net.set_fault("/api/v5/model/upload", status=500, times=1)
        job_id = self.send(kind="file", steps=1, stepMs=50)
        self.wait_line("(Code: UPLOAD_FILE_TO_CDN_FAILED)")
        self.wait_idle()
        self.assertIn("error: Failed to upload result: Internal Server Error (Code: UPLOAD_FILE_TO_CDN_FAILED)",
                      self.new_lines())
        self.assertEqual(self.completions_of(job_id), [])
        self.assert_clean([job_id])

    def test_07_completion_hung_past_its_time_out(self):
        self.net.set_fault("/api/v3/ai/complete-job", hang=True, times=1)
        first = self.send(kind="inline", steps=1, stepMs=50)
        second = self.send(kind="inline", steps=1, stepMs=50)
        self.wait_line("(Code: COMPLETE_JOB_FAILED)", timeout=30)
        wait_for(lambda: self.completions_of(second), 60, "the next job's completion")
        self.wait_idle()
        failure = [line for line in self.new_lines() if "COMPLETE_JOB_FAILED" in line]
        self.assertEqual(len(failure), 1)
        self.assertNotIn("Unknown error", failure[0])
        self.assertTrue(failure[0].startswith("error: Failed to complete job: "), failure)
        self.assertEqual([c for c in self.completions_of(first) if c["credited"]], [])
        self.assert_clean([first, second])

    def test_07b_upload_hung_past_its_time_out(self):
        self.net.set_fault("/api/v5/model/upload", hang=True, times=1)
        job_id = self.send(kind="file", steps=1, stepMs=50)
        self.wait_line("(Code: UPLOAD_FILE_TO_CDN_FAILED)", timeout=30)
        self.wait_idle()
        [failure] = [line for line in self.new_lines() if "UPLOAD_FILE_TO_CDN_FAILED" in line]
        self.assertTrue(failure.startswith("error: Failed to upload result: "), failure)
        self.assertNotIn("Unknown error", failure)
        self.assertEqual(self.completions_of(job_id), [])
        self.assert_clean([job_id])

    def test_08_socket_dropped_mid_job(self):
        job_id = self.send(kind="inline", steps=6, stepMs=250)
        self.wait_line(f"Performing job {job_id}")
        since = max([e["seq"] for e in self.net.registers()] or [0])
        self.assertTrue(self.net.disconnect_sockets("job"))
        wait_for(lambda: self.completions_of(job_id), 60, "the completion after the drop")
        # The page reconnects by itself and registers its models again.
        wait_for(lambda: self.net.registers(since=since), 30, "a register after the reconnection")
        self.wait_idle()
        lines = self.new_lines()
        self.assertIn("warning: [WS] Disconnected from server", lines)
        self.assertEqual(self.completions_of(job_id)[0]["status"], 200)
        self.assert_clean([job_id])

    def test_09_engine_gone_and_back_during_a_job(self):
        job_id = self.send(kind="inline", steps=12, stepMs=300)
        # The engine goes away only once the job's output streams: creating,
        # starting and attaching need new connections, which the switch
        # refuses while off.
        wait_for(lambda: f"mervane-{job_id}" in job_containers(), 30, "the job's container")
        wait_for(lambda: ((self.state()["currentJob"] or {}).get("containerPercentage") or 0) > 0, 30,
                 "the job's first progress")
        self.switch.off()
        self.wait_line("[Docker] Docker is not ready", timeout=20)
        self.switch.on()
        wait_for(lambda: self.completions_of(job_id), 60, "the completion after the engine came back")
        self.wait_idle()
        lines = self.new_lines()
        self.assertIn("info: [Docker] Docker is ready, ready to start jobs", lines)
        self.assertEqual(self.completions_of(job_id)[0]["status"], 200)
        self.assert_clean([job_id])

    def test_10_auto_run_off(self):
        self.client.execute("window.__zevaJobLoop.setAutoRun(false)")
        try:
            wait_for(lambda: self.net.sockets("job") == [], 20, "the job socket closed")
            # A poll sent just before the switch may still be on its way:
            # the polls have ended once none has come for a second.
            since = self.settled_polls()
            job_id = self.net.queue_job(kind="inline")["id"]
            time.sleep(1.5)
            self.assertEqual(self.net.requests(path="/api/v3/ai/start-job", since=since), [])
            self.assertIn("warning: [WS] Disconnected from server", self.new_lines())
        finally:
            self.client.execute("window.__zevaJobLoop.setAutoRun(true)")
        wait_for(lambda: self.completions_of(job_id), 60, "the polled job once auto-run is on again")
        self.wait_idle()

    def test_11_a_401_during_a_job(self):
        running = self.send(kind="inline", steps=6, stepMs=250)
        waiting = self.send(kind="inline", steps=1, stepMs=50)
        self.wait_line(f"Performing job {running}")
        since = max([r["seq"] for r in self.net.requests()] or [0])
        self.net.expire_token(self.token)
        self.wait_line("(Code: COMPLETE_JOB_FAILED)")
        wait_for(lambda: self.client.execute("return location.pathname") == "/login/qr", 30, "the sign-in page")
        # Refused by the network, or not sent at all once the page had signed out.
        sent = self.net.requests(path="/api/v3/ai/complete-job", since=since)
        self.assertTrue(all(r["status"] == 401 for r in sent), sent)
        self.assertEqual(self.completions_of(running), [])
        self.assertEqual(self.completions_of(waiting), [])
        self.wait_idle()
        lines = self.new_lines()
        self.assertNotIn(f"info: \nPerforming job {waiting}", lines)
        self.assertIn("warning: Signed out: 1 waiting job(s) dropped", lines)
        wait_for(lambda: job_containers() == [], 30, "no job container left")
        self.sign_in()

    def test_12_completion_credited_but_its_answer_lost(self):
        self.net.set_fault("/api/v3/ai/complete-job", status=500, afterProcessing=True, times=1)
        job_id = self.send(kind="inline", steps=1, stepMs=50)
        self.wait_line("(Code: COMPLETE_JOB_FAILED)")
        self.wait_idle()
        [completion] = self.completions_of(job_id)
        self.assertTrue(completion["credited"], completion)
        # The network's balance is the one shown.
        held = self.net.balance(self.member)
        shown = "return document.querySelector('[data-testid=member-balance]').textContent"
        wait_for(lambda: self.client.execute(shown) == (f"{held:,.2f}" if held else "0"), 30,
                 f"the network's balance {held} shown")
        self.assert_clean([job_id])

    def test_13_order_offered_again_after_its_job_left_the_queue_runs_again(self):
        since = time.time()
        job_id = self.send(kind="inline", steps=1, stepMs=50)
        wait_for(lambda: self.completions_of(job_id), 60, "the completion")
        self.wait_idle()
        self.assertEqual(self.containers_made(job_id, since), 1)
        # The network offers the job again under its id, as it does to retry one.
        self.send(kind="inline", steps=1, stepMs=50, id=job_id)
        wait_for(lambda: len(self.completions_of(job_id)) == 2, 60, "the second completion")
        self.wait_idle()
        self.assertEqual(self.containers_made(job_id, since), 2)
        self.assertEqual([c["status"] for c in self.completions_of(job_id)], [200, 200])
        lines = self.new_lines()
        self.assertEqual(sum(line == f"info: \nPerforming job {job_id}" for line in lines), 2, lines)
        self.assertEqual(sum(line.startswith(f"success: Job {job_id} completed") for line in lines), 2, lines)
        self.assertFalse([line for line in lines if line.startswith("error:")], lines)
        wait_for(lambda: job_containers() == [], 30, "no job container left")

if __name__ == "__main__":
    unittest.main()
