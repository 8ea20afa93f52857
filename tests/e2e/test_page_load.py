"""A page whose scripts fail while they load, in the web engine the client
runs (WebKitGTK's MiniBrowser, driven by WebKitWebDriver under Xvfb): the page
built as the client embeds it, from ui/test/vite.loadFailure.config.ts, with
a fault that makes a chosen module throw as it is evaluated.

Whichever module throws, also the first one the built page runs after the
load guard, the guard has caught it and shows the error screen; without a
fault it shows nothing. The engine preloads modules itself, so the build
needs no stand-in script of its own ahead of the guard."""

import functools
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import unittest

from harness import Display, KeptOutput, SessionBus, free_port, wait_for, webdriver_ready, webdriver_request

UI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

SCREEN = """
    const alert = document.querySelector('#root [role=alert]');
    return alert && [...alert.children].map((e) => [e.tagName, e.textContent]);
"""


class Browser:
    """MiniBrowser with an automation session, on a private display and bus."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="zeva-e2e-browser-")
        self.display = Display()
        self.bus = SessionBus()
        self.driver = None
        self.session = None

    def start(self):
        env = {**os.environ, "DISPLAY": self.display.start(), "DBUS_SESSION_BUS_ADDRESS": self.bus.start(),
               "HOME": self.home, "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1",
               "WEBKIT_DISABLE_DMABUF_RENDERER": "1", "XDG_CACHE_HOME": os.path.join(self.home, "cache")}
        self.port = free_port()
        self.log = KeptOutput(os.path.join(self.home, "driver.log"), "the output of WebKitWebDriver and MiniBrowser")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                       stdout=self.log.file, stderr=subprocess.STDOUT)
        wait_for(self._ready, 10, "WebKitWebDriver")
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": MINIBROWSER, "args": ["--automation"]}}}}
        self.session = self._request("POST", "/session", capabilities, timeout=90)["value"]["sessionId"]
        return self

    def _ready(self):
        return webdriver_ready(self.port)

    def _request(self, method, path, body=None, timeout=60):
        return webdriver_request(self.port, method, path, body, timeout)

    def open(self, url):
        self._request("POST", f"/session/{self.session}/url", {"url": url})

    def execute(self, script):
        return self._request("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": []})["value"]

    def stop(self):
        if self.session:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=10)
            except Exception:
                pass
        if self.driver:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
            self.log.close()
        self.display.stop()
        self.bus.stop()
        shutil.rmtree(self.home, ignore_errors=True)


class PageLoadFailure(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dist = tempfile.mkdtemp(prefix="zeva-e2e-page-")
        subprocess.run([os.path.join(UI, "node_modules", ".bin", "vite"), "build", "--config",
                        "test/vite.loadFailure.config.ts", "--outDir", cls.dist, "--emptyOutDir", "--logLevel",
                        "warn"], cwd=UI, check=True, capture_output=True, timeout=300)
        handler = functools.partial(Quiet, directory=cls.dist)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.origin = f"http://127.0.0.1:{cls.server.server_address[1]}"
        cls.browser = Browser().start()

    @classmethod
    def tearDownClass(cls):
        cls.browser.stop()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.dist, ignore_errors=True)

    def loaded(self, fault):
        """The error screen's heading, message and button once the page's
        scripts have run with the fault (None: no screen)."""
        self.browser.open(f"{self.origin}/index.html?fail={fault}")
        # Module scripts run before the document's load ends.
        wait_for(lambda: self.browser.execute("return document.readyState === 'complete'"), 30, "the page's load")
        return self.browser.execute(SCREEN)

    def test_a_module_that_throws_while_loading_shows_the_error_screen(self):
        for fault in ("first", "state/appStore.ts", "main.tsx"):
            with self.subTest(fault):
                [heading, message, button] = self.loaded(fault)
                self.assertEqual(heading, ["H1", "Oops! Something went wrong..."])
                self.assertEqual(message[0], "P")
                self.assertTrue(message[1].startswith("Failed while loading "), message)
                if fault != "first":
                    self.assertEqual(message[1], f"Failed while loading {fault}")
                self.assertEqual(button, ["BUTTON", "Try again"])

    def test_without_a_fault_the_guard_shows_nothing(self):
        # Without the client's bridge the page's own start fails later, as
        # the page's to handle.
        self.assertIsNone(self.loaded("none"))

    def test_the_engine_preloads_modules_itself(self):
        self.browser.open(f"{self.origin}/index.html?fail=none")
        self.assertTrue(self.browser.execute("return document.createElement('link').relList.supports('modulepreload')"))


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


if __name__ == "__main__":
    unittest.main()
