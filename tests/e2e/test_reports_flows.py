"""The job and model reports and events in the real client against localnet
and the test engine: a failed job gives exactly one report with its tags,
grouping key and the breadcrumbs of the steps it reached, a successful job
none; a model installation gives the info report and the "Install Model"
event; cancelling a removal still sends "Uninstall Model". Nothing sent
holds the member's password, the bearer token, the device token or a value
of a job's environment."""

import json
import os
import unittest

from harness import docker, job_loop_periods, wait_for
from localnet import Localnet
from models_client import ModelsClient, local_tags
from reports_support import assert_no_secrets, hits, report_events, wait_for_event

PERIODS = job_loop_periods(request=2500, upload=2500)


def ensure_absent(*references):
    for reference in references:
        docker("rmi", "-f", reference, check=False)


def job_reports(net, job_id):
    return [e for e in report_events(net) if e.get("extra", {}).get("jobId") == job_id]


@unittest.skipUnless(os.environ.get("DOCKER_HOST"), "needs the test engine (DOCKER_HOST)")
class FlowReports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = Localnet().start()
        cls.default = cls.net.model(cls.net.info["defaultModelId"])
        docker("pull", cls.default["dockerName"])
        cls.page = ModelsClient(cls.net)
        cls.page.client.extra_env["TEST_JOB_LOOP_PERIODS"] = PERIODS
        cls.page.start()
        wait_for(lambda: any(s["models"] is not None for s in cls.net.sockets("job")), 60, "the job socket's register")
        cls.token = next(r for r in cls.net.requests(path="/v2/api/member/info")
                         if r["method"] == "POST")["headers"]
        cls.token = next(v for n, v in cls.token if n.lower() == "authorization").removeprefix("Bearer ")

    @classmethod
    def tearDownClass(cls):
        cls.page.stop()
        cls.net.stop()
        ensure_absent(cls.net.model("mdl-image-studio")["dockerName"], cls.net.model("mdl-legacy-upscaler")["dockerName"])

    def tearDown(self):
        device = self.page.client.invoke("plugin:secure-store|get", {"key": "device"}).get("ok")
        self.assertTrue(device)
        secrets = [device, self.token, *[m["password"] for m in self.net.members],
                   self.net.env["APP_SOCKET_PASSWORD"], self.net.env["JOB_LOG_SOCKET_PASSWORD"],
                   # A value of the jobs' environment.
                   "A lighthouse at dawn"]
        assert_no_secrets(self, self.net, secrets)

    def job_done(self, job_id):
        state = json.loads(self.page.js("return window.__zevaJobLoop.state()"))
        return any(f"Performing job {job_id}" in e["message"] for e in state["logs"]) and state["pendingJobs"] == []

    def test_a_failed_job_gives_one_report_and_a_successful_one_none(self):
        ok = self.net.send_order(kind="inline", steps=1, stepMs=50)["order"]["id"]
        wait_for(lambda: [c for c in self.net.completions() if c["jobId"] == ok], 60, "the successful job's completion")
        failed = self.net.send_order(kind="fail", steps=1, stepMs=50)["order"]["id"]
        [event] = wait_for_event(self.net, lambda e: e.get("extra", {}).get("jobId") == failed, "the failure report", 60)
        wait_for(lambda: self.job_done(failed), 60, "the failed job's end")
        self.assertEqual(job_reports(self.net, ok), [], "a successful job sends nothing")
        self.assertEqual(len(job_reports(self.net, failed)), 1)
        image = self.default["dockerName"]
        text = "[OUT_OF_MEMORY] OUT_OF_MEMORY"
        self.assertEqual(event["message"], text)
        self.assertEqual(event["level"], "error")
        self.assertEqual(event["exception"]["values"][0]["type"], f"Run {image} failed")
        self.assertEqual(event["exception"]["values"][0]["value"], text)
        self.assertEqual({k: event["tags"][k] for k in ("name", "dockerImage", "type")},
                         {"name": f"{self.default['name']} job", "dockerImage": image, "type": "job_failure"})
        self.assertEqual(event["fingerprint"], ["job_failure", image, text])
        extra = event["extra"]
        self.assertEqual(extra["dockerEnv"], ["JOB_ID", "JOB_MODE", "JOB_PAYLOAD", "JOB_STEPS", "JOB_STEP_MS"])
        self.assertEqual((extra["jobId"], extra["dockerImage"], extra["error"]), (failed, image, text))
        crumbs = [(b["message"], b["level"]) for b in event["breadcrumbs"] if b.get("category") == "job"]
        self.assertEqual(crumbs, [(f"Started job {failed}", "info"), (f"Running container for job {failed}", "info")])
        self.assertFalse(any(ok in (b.get("message") or "") for b in event["breadcrumbs"]),
                         "nothing of the job before")
        # Neither native command calls nor analytics hits leave breadcrumbs.
        for b in event["breadcrumbs"]:
            url = (b.get("data") or {}).get("url") or ""
            self.assertNotIn("/g/collect", url)
            if b.get("category") == "console":
                self.assertEqual(b.get("level"), "error", b)

    def test_an_install_gives_the_info_report_and_the_install_event(self):
        model = self.net.model("mdl-image-studio")
        ensure_absent(model["dockerName"])
        self.page.open_models()
        self.page.click("[data-install-state=install]", within=model["id"])
        self.page.wait_notice("success", "Image Studio installed successfully", timeout=90)
        [event] = wait_for_event(self.net, lambda e: e.get("message") == "Model installed successfully"
                                 and e.get("tags", {}).get("model_id") == model["id"], "the install report")
        self.assertEqual(event["level"], "info")
        self.assertEqual(event["transaction"], "Install Model")
        self.assertEqual(event["fingerprint"], ["install", model["id"], model["dockerName"]])
        self.assertEqual({k: event["tags"][k] for k in ("model_name", "model_docker_name", "model_is_out_of_date",
                                                       "model_is_discontinued")},
                         {"model_name": "Image Studio", "model_docker_name": model["dockerName"],
                          "model_is_out_of_date": "false", "model_is_discontinued": "false"})
        self.assertIn("model_prev_docker_name", event["tags"])
        self.assertEqual(event["extra"]["model"]["id"], model["id"])
        self.assertIn("system_info", event["extra"])
        self.assertIn("gpus_info", event["extra"])
        [install] = [h for h in hits(self.net, "Install Model") if h["params"].get("ep.event_label") == "Image Studio"]
        self.assertEqual((install["params"]["ep.event_category"], install["params"]["ep.non_interaction"],
                          install["params"]["ep.transport"]), ("Model Manager", "true", "xhr"))
        self.assertIn(model["dockerName"], local_tags())

    def test_cancelling_a_removal_still_sends_the_uninstall_event(self):
        model = self.net.model("mdl-legacy-upscaler")
        docker("pull", model["dockerName"])
        # Each opening of the model page merges the engine's images again; an
        # opening during the refresh after the install before may miss it.
        for attempt in range(3):
            self.page.open_models()
            self.page.tab("installed")
            try:
                self.page.wait("return !!document.getElementById(arguments[0])", "the installed card", 15, model["id"])
                break
            except TimeoutError:
                if attempt == 2:
                    raise
        self.page.click(f"[id='{model['id']}']")
        self.page.wait("return !!document.querySelector('aside[role=dialog]')", "the details")
        self.page.click("aside[role=dialog] [data-testid=uninstall]")
        self.page.answer("cancel")
        wait_for(lambda: [h for h in hits(self.net, "Uninstall Model")
                          if h["params"].get("ep.event_label") == "Legacy Upscaler"], 20, "the uninstall event")
        [event] = [h for h in hits(self.net, "Uninstall Model")]
        self.assertEqual((event["params"]["ep.event_category"], event["params"]["ep.non_interaction"],
                          event["params"]["ep.transport"]), ("Model Manager", "true", "xhr"))
        self.assertIn(model["dockerName"], local_tags(), "the model stays")
        self.page.js("document.querySelector('[data-testid=details-backdrop]').click()")


if __name__ == "__main__":
    unittest.main()
