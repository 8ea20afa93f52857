"""The real client against localnet: its environment reaches the page, the
native sign-in and sign-out pass localnet's checks, the page's own requests
from the app://localhost origin pass CORS and the signature check, and the
updater reads localnet's signed manifest."""

import json
import os
import shutil
import unittest

import harness
from harness import Client
from localnet import NO_PROXY, Localnet

PAGE_REQUEST = """
const [base, path, apiKey, serviceName, clientId, token, done] = arguments;
const body = JSON.stringify({
  request_id: crypto.randomUUID(), time_request: String(Date.now()), lang: "en",
  client_info: { platform: "linux", arch: "x86_64", eol: "\\n", exeExtension: "", family: "unix",
                 hostname: "e2e", locale: "en-US", type: "linux", version: "6", isPhysicalDevice: false,
                 device: null, identifierForVendor: "e2e-id" },
  timezone: "UTC", timeZoneOffset: "00:00", timeZoneMiniSeconds: 0 });
window.__zeva_ipc.invoke("generate_signature", { serviceType: "ZEVA_AI", data: body })
  .then((signal) => {
    const headers = { "Content-Type": "application/json", Signal: signal, Apikey: apiKey,
                      "Account-Service-Name": serviceName, appPlatform: "windows", appVersionNumber: "1",
                      "zeva-ai-network": clientId, appVersion: "0.2.2" };
    if (token) headers.Authorization = "Bearer " + token;
    return fetch(base + path, { method: "POST", headers, body });
  })
  .then((res) => res.json().then((reply) => done(JSON.stringify({ status: res.status, reply }))))
  .catch((error) => done(JSON.stringify({ error: String(error) })));
"""

# The Engine.IO long-polling handshake of a Socket.IO client, with the job
# socket's extra headers: open, connect packet with the authentication
# object, then the server's answer to it.
SOCKET_HANDSHAKE = """
const [url, auth, done] = arguments;
const headers = { "my-platform": "windows", "identifier-for-vendor": "e2e-id", "device-token": auth.deviceToken || "",
                  "app-version": "0.2.2" };
const base = url + "/socket.io/?EIO=4&transport=polling";
fetch(base, { headers }).then((r) => r.text()).then((open) => {
  const sid = JSON.parse(open.slice(1)).sid;
  return fetch(base + "&sid=" + sid, { method: "POST", headers: { ...headers, "Content-Type": "text/plain;charset=UTF-8" },
                                       body: "40" + JSON.stringify(auth) })
    .then(() => fetch(base + "&sid=" + sid, { headers }).then((r) => r.text()));
}).then((answer) => done(answer), (error) => done("failed: " + error));
"""


class AgainstLocalnet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = Localnet(registry=False).start()
        # The install would replace the executable, so the client runs from a copy.
        cls.installed_dir = os.path.join(cls.net.dir, "app")
        os.makedirs(cls.installed_dir)
        cls.original_client = harness.CLIENT
        harness.CLIENT = os.path.join(cls.installed_dir, "ZEVA_AI")
        shutil.copy2(cls.original_client, harness.CLIENT)
        env = cls.net.env
        env.update(NO_PROXY)
        cls.client = Client(env=env).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        harness.CLIENT = cls.original_client
        cls.net.stop()

    def page_request(self, path, token=None):
        s = self.net.settings
        answer = self.client.execute_async(PAGE_REQUEST, self.net.url, path, s["ZEVA_AI_API_KEY"],
                                           s["ACCOUNT_SERVICE_NAME"], s["CLIENT_IDENTIFIER"], token, timeout=30)
        return json.loads(answer)

    def test_the_page_configuration_names_localnet(self):
        self.assertEqual(self.client.invoke("load_env_config"), {"ok": None})
        config = self.client.execute("return window.config")
        for name in ("ZEVA_AI_BASE_URL", "APP_SOCKET_URL", "JOB_LOG_SOCKET_URL", "ACCOUNT_BASE_URL",
                     "ACCOUNT_SERVICE_NAME", "ZEVA_AI_API_KEY", "JOB_LOG_SOCKET_PASSWORD"):
            self.assertEqual(config[name], self.net.env[name], name)

    def test_native_sign_in_and_out_pass_the_checks(self):
        member = self.net.members[0]
        body = json.dumps({"password": member["password"], "lang": "en-US", "timeRequest": "1765000000000",
                           "request_id": "0b7e8a52-4f7e-4d8e-9a43-0d1f1c0a2b3c", "email": member["email"]},
                          separators=(",", ":"))
        answer = self.client.invoke("login_with_account", {"jsonData": body})
        self.assertIn("ok", answer, answer)
        self.assertEqual(list(answer["ok"]), ["accessToken", "refreshToken"])
        [login] = self.net.requests(path="/v2/api/account/login", service="account")
        self.assertEqual((login["status"], login["problems"]), (200, []))

        wrong = json.loads(body)
        wrong["password"] = "not-it"
        refused = self.client.invoke("login_with_account", {"jsonData": json.dumps(wrong, separators=(",", ":"))})
        self.assertEqual(refused, {"err": "Incorrect email, phone number or password", "kind": "string"})

        self.assertEqual(self.client.invoke("logout_account"), {"ok": None})
        [logout] = self.net.requests(path="/v2/api/account/logout", service="account")
        self.assertEqual(logout["problems"], [])

        # The token from the native sign-in is a bearer token of the network API.
        reached = self.page_request("/v2/api/member/info", token=answer["ok"]["accessToken"])
        self.assertEqual(reached["status"], 200, reached)
        self.assertEqual(reached["reply"]["data"]["accountId"], member["accountId"])

    def test_page_requests_pass_cors_and_the_signature(self):
        answer = self.page_request("/v2/api/init/app-config")
        self.assertEqual(answer.get("status"), 200, answer)
        self.assertTrue(answer["reply"]["data"]["aboutUsWebviewUrl"]["tabAboutUs"].startswith(self.net.url))
        refused = self.page_request("/v2/api/member/balance")
        self.assertEqual((refused["status"], refused["reply"]["message"]), (401, "Missing access token"))

    def test_the_job_socket_accepts_the_page_origin_with_its_headers(self):
        s = self.net.settings
        auth = {"service": s["ACCOUNT_SERVICE_NAME"], "username": s["JOB_LOG_SOCKET_USERNAME"],
                "password": s["JOB_LOG_SOCKET_PASSWORD"], "deviceToken": "dev_e2e"}
        accepted = self.client.execute_async(SOCKET_HANDSHAKE, self.net.env["JOB_LOG_SOCKET_URL"], auth, timeout=30)
        self.assertTrue(accepted.startswith('40{"sid":'), accepted)
        [connection] = [c for c in self.net.sockets("job") if c["deviceToken"] == "dev_e2e"]
        self.assertEqual(connection["headers"]["my-platform"], "windows")
        refused = self.client.execute_async(SOCKET_HANDSHAKE, self.net.env["JOB_LOG_SOCKET_URL"],
                                            {**auth, "password": "wrong"}, timeout=30)
        self.assertTrue(refused.startswith("44"), refused)

    def test_the_updater_reads_the_signed_manifest(self):
        self.net.publish_update("0.2.3", package=harness.CLIENT, notes="From localnet")
        offered = self.client.invoke("plugin:updater|check")
        self.assertIn("ok", offered, offered)
        self.assertEqual((offered["ok"]["version"], offered["ok"]["body"]), ("0.2.3", "From localnet"))
        self.net.publish_update("0.2.2")
        self.assertEqual(self.client.invoke("plugin:updater|check"), {"ok": None})

    def test_a_fatal_start_up_error_reaches_the_report_collector(self):
        env = dict(os.environ)
        env.update(self.net.env)
        env.update({"DISPLAY": ":9999", "WAYLAND_DISPLAY": "", "HOME": os.path.join(self.net.dir, "home")})
        before = len(self.net.reports())
        done = harness.run_to_end([harness.CLIENT], env)
        self.assertEqual(done.returncode, 101, done.stderr)
        # The page of the running client reports to the same collector; the
        # fatal report is the one that names the failure.
        [report] = [r for r in self.net.reports(since=before) if "cannot open the display" in json.dumps(r)]
        self.assertEqual((report["project"], report["endpoint"], report["keyValid"]), ("1", "envelope", True))
        self.assertEqual(report["items"][0]["header"]["type"], "event")
        self.assertIn("cannot open the display", json.dumps(report["items"][0]["payload"]))


if __name__ == "__main__":
    unittest.main()
