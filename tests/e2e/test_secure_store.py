"""The protected record store and the page's content policy in the real
client: records in a gnome-keyring on the client's private session bus that
survive a restart and are never in clear on disk, and a policy that lets the
page reach the configured service and nothing else."""

import http.server
import json
import os
import threading
import unittest

from harness import Client, files_containing, free_port

TOKEN = "e2e-token-4d1b8f0c2a7e9d35"


class SecureStore(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.client = Client(keyring=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()

    def records_in_clear(self):
        # driver.log holds the test's own traffic with WebKitWebDriver.
        return [p for p in files_containing(self.client.home, TOKEN) if not p.endswith("driver.log")]

    def test_records_survive_a_restart_in_the_keyring_only(self):
        c = self.client
        self.assertEqual(c.invoke("plugin:secure-store|init"), {"ok": {"persistent": True}})
        self.assertEqual(c.invoke("plugin:secure-store|insert", {"key": "accessToken", "value": TOKEN}), {"ok": None})
        self.assertEqual(c.invoke("plugin:secure-store|insert", {"key": "device", "value": "device-1"}), {"ok": None})
        self.assertNotIn(TOKEN, c.execute("return JSON.stringify(Object.assign({}, localStorage))"))

        c.restart()
        self.assertEqual(c.invoke("plugin:secure-store|init"), {"ok": {"persistent": True}})
        self.assertEqual(c.invoke("plugin:secure-store|get", {"key": "accessToken"}), {"ok": TOKEN})
        self.assertEqual(c.invoke("plugin:secure-store|get", {"key": "device"}), {"ok": "device-1"})
        self.assertEqual(self.records_in_clear(), [])

        self.assertEqual(c.invoke("plugin:secure-store|delete", {"key": "accessToken"}), {"ok": None})
        c.restart()
        self.assertEqual(c.invoke("plugin:secure-store|get", {"key": "accessToken"}), {"ok": None})
        self.assertEqual(c.invoke("plugin:secure-store|get", {"key": "device"}), {"ok": "device-1"})

    def test_refusals_are_plain_texts(self):
        answer = self.client.invoke("plugin:secure-store|get", {"key": ""})
        self.assertEqual(answer["err"], "Invalid record key: the key is empty")
        answer = self.client.invoke("plugin:secure-store|insert", {"key": "device"})
        self.assertEqual(answer["err"], "invalid args `value` for command `plugin:secure-store|insert`: "
                                        "command plugin:secure-store|insert missing required key value")


class AllowingService(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"service answered"
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


# Fetches an address from page script and reports how it went, with any
# policy violation the document saw meanwhile.
FETCH = """
    const done = arguments[arguments.length - 1];
    const violations = [];
    const seen = (e) => violations.push(e.violatedDirective + " " + e.blockedURI);
    document.addEventListener("securitypolicyviolation", seen);
    fetch(arguments[0]).then((r) => r.text()).then(
        (text) => ({ ok: text }), (error) => ({ err: String(error) })).then((outcome) => setTimeout(() => {
            document.removeEventListener("securitypolicyviolation", seen);
            done(JSON.stringify({ ...outcome, violations }));
        }, 100));
"""


class ContentPolicy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = http.server.ThreadingHTTPServer(("127.0.0.1", free_port()), AllowingService)
        threading.Thread(target=cls.service.serve_forever, daemon=True).start()
        cls.base = f"http://127.0.0.1:{cls.service.server_address[1]}"
        cls.client = Client(env={"ZEVA_AI_BASE_URL": cls.base + "/api"}).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.service.shutdown()

    def fetch(self, address):
        return json.loads(self.client.execute_async(FETCH, address, timeout=20))

    def test_the_configured_service_is_reachable(self):
        self.assertEqual(self.fetch(self.base + "/status"), {"ok": "service answered", "violations": []})

    def test_other_addresses_are_refused_by_the_policy(self):
        outcome = self.fetch("http://127.0.0.2:1/")
        self.assertIn("err", outcome)
        self.assertEqual(outcome["violations"], ["connect-src http://127.0.0.2:1/"])

    def test_the_document_carries_the_policy_header(self):
        policy = self.client.execute_async("""
            const done = arguments[arguments.length - 1];
            fetch("/").then((r) => done(r.headers.get("content-security-policy")), (e) => done(String(e)));
        """, timeout=20)
        self.assertIn(f"connect-src 'self' {self.base} ws://127.0.0.1:{self.service.server_address[1]}", policy)
        self.assertIn("script-src 'self';", policy)

    def test_inline_script_does_not_run_but_the_entry_document_style_applies(self):
        ran = self.client.execute("""
            const s = document.createElement("script");
            s.textContent = "window.__inline_ran = true";
            document.head.appendChild(s);
            return window.__inline_ran === true;
        """)
        self.assertFalse(ran)
        # A style element the policy refuses gets no style sheet.
        background = self.client.execute(
            "return document.querySelector('head > style')?.sheet?.cssRules[0]?.style.backgroundColor ?? null")
        self.assertEqual(background, "rgb(15, 15, 17)")


if __name__ == "__main__":
    unittest.main()
