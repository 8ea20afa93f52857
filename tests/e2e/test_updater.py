"""The self-updater in the real client: a manifest and packages served over
HTTPS by a test CA on 127.0.0.1, signed with minisign key pairs made here."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from harness import Client, wait_for

PLUGIN_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plugins")
MANIFEST = "zeva-desktop/production/windows/version.json"


def run(*args):
    subprocess.run(args, check=True, capture_output=True, timeout=60)


class UpdateService:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="zeva-update-")
        self.www = os.path.join(self.root, "www")
        os.makedirs(os.path.join(self.www, os.path.dirname(MANIFEST)))
        run(os.path.join(PLUGIN_TESTS, "test_ca.sh"), self.root)
        for name in ("key", "other"):
            run("minisign", "-G", "-W", "-p", self.path(f"{name}.pub"), "-s", self.path(f"{name}.sec"))
        with open(self.path("key.pub"), "rb") as f:
            self.public_key = base64.b64encode(f.read()).decode()
        port_file = self.path("port")
        self.server = subprocess.Popen([sys.executable, os.path.join(PLUGIN_TESTS, "update_server.py"), self.www,
                                        self.path("server.pem"), self.path("server.key"), port_file])
        wait_for(lambda: os.path.exists(port_file), 20, "the update server")
        with open(port_file) as f:
            self.host = f"https://127.0.0.1:{f.read()}"

    def path(self, name):
        return os.path.join(self.root, name)

    def signature(self, file, key="key"):
        run("minisign", "-S", "-s", self.path(f"{key}.sec"), "-m", file, "-x", file + ".minisig", "-t", "e2e")
        with open(file + ".minisig", "rb") as f:
            return base64.b64encode(f.read()).decode()

    def publish(self, version, package, signature):
        manifest = {"version": version, "notes": "New things", "pub_date": "2026-12-01T00:00:00Z",
                    "platforms": {f"linux-{os.uname().machine}": {"url": f"{self.host}/{package}",
                                                                  "signature": signature}}}
        with open(os.path.join(self.www, MANIFEST), "w") as f:
            json.dump(manifest, f)

    def stop(self):
        self.server.terminate()
        self.server.wait(10)
        shutil.rmtree(self.root, ignore_errors=True)


class Updater(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = UpdateService()
        # The install replaces the executable, so the client runs from a copy.
        cls.installed = os.path.join(cls.service.root, "app", "ZEVA_AI")
        os.makedirs(os.path.dirname(cls.installed))
        shutil.copy2(harness.CLIENT, cls.installed)
        cls.original_client = harness.CLIENT
        harness.CLIENT = cls.installed
        cls.client = Client(env={"EXTRA_CA_FILE": cls.service.path("ca.pem"), "UPDATE_HOST": cls.service.host,
                                 "UPDATE_PUBKEY": cls.service.public_key}).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        harness.CLIENT = cls.original_client
        cls.service.stop()

    def download(self, rid):
        script = """
            const done = arguments[arguments.length - 1];
            const events = [];
            // Progress events travel apart from the answer and may still be
            // on their way when it arrives.
            const finished = () => new Promise((resolve) => {
              const poll = () => events.some((e) => e.event === "Finished") ? resolve() : setTimeout(poll, 20);
              poll();
            });
            window.__zeva_ipc.listen("e2e-update", (e) => events.push(e.payload)).then(() =>
                window.__zeva_ipc.invoke("plugin:updater|download", { rid: arguments[0], onEvent: "e2e-update" }))
              .then(finished)
              .then(() => done({ ok: events }), (error) => done({ err: error, events }));
        """
        return self.client.execute_async(script, rid, timeout=60)

    def test_bad_signature_is_refused_then_good_signature_installs(self):
        package = os.path.join(self.service.www, "ZEVA_AI-0.2.3")
        with open(package, "wb") as f:
            f.write(b"\x7fELF" + os.urandom(200000))
        with open(self.installed, "rb") as f:
            before = f.read()

        self.service.publish("0.2.3", "ZEVA_AI-0.2.3", self.service.signature(package, key="other"))
        offered = self.client.invoke("plugin:updater|check")["ok"]
        self.assertEqual((offered["version"], offered["currentVersion"], offered["body"]),
                         ("0.2.3", "0.2.2", "New things"))
        refused = self.download(offered["rid"])
        self.assertTrue(refused["err"].startswith("The update's signature is invalid: "), refused)
        self.assertNotIn({"event": "Finished"}, refused["events"])
        self.assertEqual(self.client.invoke("plugin:updater|install", {"rid": offered["rid"]}),
                         {"err": "Failed to install the update: it has not been downloaded", "kind": "string"})
        with open(self.installed, "rb") as f:
            self.assertEqual(f.read(), before)

        self.service.publish("0.2.3", "ZEVA_AI-0.2.3", self.service.signature(package))
        offered = self.client.invoke("plugin:updater|check")["ok"]
        downloaded = self.download(offered["rid"])
        self.assertIn("ok", downloaded, downloaded)
        events = downloaded["ok"]
        size = os.path.getsize(package)
        self.assertEqual(events[0], {"event": "Started", "data": {"contentLength": size}})
        self.assertEqual(sum(e["data"]["chunkLength"] for e in events[1:-1]), size)
        self.assertEqual(events[-1], {"event": "Finished"})
        self.assertEqual(self.client.invoke("plugin:updater|install", {"rid": offered["rid"]}), {"ok": None})
        with open(self.installed, "rb") as f, open(package, "rb") as g:
            self.assertEqual(f.read(), g.read())

    def test_no_newer_version_answers_null(self):
        self.service.publish("0.2.2", "none", "none")
        self.assertEqual(self.client.invoke("plugin:updater|check"), {"ok": None})


if __name__ == "__main__":
    unittest.main()
