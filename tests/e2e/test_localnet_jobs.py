"""The road of one job through the real client and localnet, without the
page's own code: the client pulls a model from localnet's registry, runs an
order's container on the test engine, copies the result file out; the page
origin uploads it and completes the job; localnet credits the reward once."""

import json
import os
import unittest

from harness import Client
from localnet import NO_PROXY, Localnet
from test_localnet import PAGE_REQUEST

UPLOAD = """
const [base, bytes, name, token, apiKey, serviceName, clientId, done] = arguments;
const form = new FormData();
form.append("file", new Blob([new Uint8Array(bytes)], { type: "image/png" }), name);
const fields = {
  request_id: crypto.randomUUID(), time_request: String(Date.now()), lang: "en-US",
  client_info: JSON.stringify({ platform: "linux", arch: "x86_64", eol: "\\n", exeExtension: "", family: "unix",
                                hostname: "e2e", locale: "en-US", type: "linux", version: "6",
                                isPhysicalDevice: false, device: null, identifierForVendor: "e2e-id" }),
  timezone: "UTC", timeZoneOffset: "00:00", timeZoneMiniSeconds: "0" };
for (const [k, v] of Object.entries(fields)) form.append(k, v);
window.__zeva_ipc.invoke("generate_signature", { serviceType: "ZEVA_AI", data: "{}" })
  .then((signal) => fetch(base + "/api/v5/model/upload", { method: "POST", body: form, headers: {
    Authorization: "Bearer " + token, Signal: signal, Apikey: apiKey, "Account-Service-Name": serviceName,
    appPlatform: "windows", appVersionNumber: "1", "zeva-ai-network": clientId, appVersion: "0.2.2" } }))
  .then((res) => res.json().then((reply) => done(JSON.stringify({ status: res.status, reply }))))
  .catch((error) => done(JSON.stringify({ error: String(error) })));
"""

COMPLETE = PAGE_REQUEST.replace("const [base, path, apiKey, serviceName, clientId, token, done] = arguments;",
                                "const [base, path, apiKey, serviceName, clientId, token, caller, done] = arguments;") \
    .replace("const body = JSON.stringify({", "const body = JSON.stringify({ ...caller,")


@unittest.skipUnless(os.environ.get("DOCKER_HOST"), "needs the test engine (DOCKER_HOST)")
class JobRoad(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = Localnet().start()
        env = cls.net.env
        env.update(NO_PROXY)
        cls.client = Client(env=env).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.net.stop()

    def test_a_file_job_runs_uploads_and_is_credited_once(self):
        model = self.net.model("mdl-image-studio")
        pulled = self.client.invoke("docker_pull_image", {"image": model["dockerName"], "prevImage": None}, timeout=120)
        self.assertEqual(pulled, {"ok": None})

        order = self.net.queue_job(kind="file", model="mdl-image-studio", reward=2.5, steps=3, stepMs=50)
        name = "mervane-" + order["id"]
        run = self.client.invoke("docker_run_container", {"image": order["dockerConfig"]["image"], "name": name,
                                                          "env": order["dockerConfig"]["env"], "disableGpu": True},
                                 timeout=120)
        self.assertEqual(json.loads(run["ok"]), {"status": "success", "output_path": "/result/out.png"})
        download = self.client.invoke("docker_download_from_container", {"container": name, "path": "/result/out.png"})
        picture = self.client.read_once(download["ok"])
        self.assertTrue(picture.startswith(b"\x89PNG"))
        self.assertEqual(self.client.invoke("docker_remove_container", {"container": name}), {"ok": None})

        token = self.net.issue_token()["accessToken"]
        s = self.net.settings
        before = self.net.balance()
        uploaded = json.loads(self.client.execute_async(
            UPLOAD, self.net.url, list(picture), order["id"] + "-out.png", token, s["ZEVA_AI_API_KEY"],
            s["ACCOUNT_SERVICE_NAME"], s["CLIENT_IDENTIFIER"], timeout=30))
        self.assertEqual(uploaded.get("status"), 200, uploaded)
        url = uploaded["reply"]["data"]["url"]
        [stored] = self.net.uploads()
        self.assertEqual((stored["url"], stored["contentType"], stored["size"]), (url, "image/png", len(picture)))

        def complete():
            return json.loads(self.client.execute_async(
                COMPLETE, self.net.url, "/api/v6/prompt-app/complete-job", s["ZEVA_AI_API_KEY"],
                s["ACCOUNT_SERVICE_NAME"], s["CLIENT_IDENTIFIER"], token,
                {"payload": order["payload"], "resultUrl": url}, timeout=30))

        first = complete()
        self.assertEqual((first["status"], first["reply"]["data"]["item"]["reward"]), (200, 2.5), first)
        self.assertEqual(complete()["status"], 409)
        self.assertEqual(self.net.balance(), round(before + 2.5, 2))


if __name__ == "__main__":
    unittest.main()
