"""A page that cannot start.

In the web engine the client runs (WebKitGTK's MiniBrowser, driven by
WebKitWebDriver under Xvfb): the page built as the client embeds it, from
ui/test/vite.loadFailure.config.ts, with a fault that makes a chosen module
throw as it is evaluated. Whichever module throws, also the first one the
built page runs, the start watch has caught it and shows the error screen;
without a fault every module loads. The engine preloads modules itself, so the
build needs no stand-in script of its own.

In the real client, served from a folder (TEST_PAGE_DIR) in place of the
built-in page: the client's own built page (build/dist) broken after the
build in one way at a time: a module the entry imports missing, not parsing,
or without the names the entry imports; the first command failing, so that
the page's entry gives up; the entry never ending. Each shows the window
with the error screen; the error is kept in the page's storage, and the next
page load that starts sends it to the crash-report service. A page of which
nothing runs has its window shown by the shell at twice the deadline."""

import functools
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from harness import (BUILD_DIR, Client, Display, KeptOutput, SessionBus, free_port, wait_for, webdriver_ready,
                     webdriver_request)
from localnet import Localnet
from reports_support import wait_for_event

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

    def test_without_a_fault_every_module_loads_and_the_page_reaches_its_first_command(self):
        # Without the client's bridge that command fails, and the page's
        # entry gives up with the bridge's error rather than a module's.
        [_, message, _] = self.loaded("none")
        self.assertEqual(message, ["P", "The native bridge is not available"])

    def test_the_engine_preloads_modules_itself(self):
        self.browser.open(f"{self.origin}/index.html?fail=none")
        self.assertTrue(self.browser.execute("return document.createElement('link').relList.supports('modulepreload')"))


def edit(path, change):
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(change(text))


def renamed_imports(page, prefix):
    """The paths of the entry script of the built page in `page` and of the
    first module it imports, both renamed with the prefix: the web view
    keeps what it loaded by address, also across reloads."""
    with open(os.path.join(page, "index.html")) as f:
        html = f.read()
    entry = re.search(r'<script type="module" crossorigin src="/assets/([^"]+)"', html).group(1)
    first = re.search(r'<link rel="modulepreload" crossorigin href="/assets/([^"]+)"', html).group(1)
    assets = os.path.join(page, "assets")
    for name in (entry, first):
        os.rename(os.path.join(assets, name), os.path.join(assets, prefix + name))
        edit(os.path.join(page, "index.html"), lambda t: t.replace(f"/assets/{name}", f"/assets/{prefix}{name}"))
    edit(os.path.join(assets, prefix + entry), lambda t: t.replace(f"./{first}", f"./{prefix}{first}"))
    return os.path.join(assets, prefix + entry), os.path.join(assets, prefix + first)


def rename_exports(text):
    # "export{c as F,p as a}": every name the module offers changes.
    return re.sub(r"export\{([^}]*)\}", lambda m: "export{" + re.sub(r" as (\w+)", r" as \1_gone", m.group(1)) + "}",
                  text)


# name: how the built page is broken, and what the error screen's message is.
FAULTS = {
    "missing_chunk": (lambda entry, first: os.remove(first),
                      r"^A script of the page failed to load: app://localhost/assets/"),
    "syntax_error": (lambda entry, first: edit(first, lambda t: t + "\n}"), r"."),
    "missing_export": (lambda entry, first: edit(first, rename_exports), r"^Importing binding name '\w+' is not found"),
    "main_rejects": (lambda entry, first: edit(entry, lambda t: t.replace('"load_env_config"', '"load_env_config_gone"')),
                     r"^Command load_env_config_gone not found$"),
    "never_starts": (lambda entry, first: edit(entry, lambda t: "await new Promise(() => {});\n" + t),
                     r"^The page did not start within 3 s$"),
}
DEADLINE_MS = 3000

SHOWN = """
    const alert = document.querySelector('#root [role=alert]');
    return alert && [...alert.children].map((e) => e.textContent);
"""


def while_loading(client, script):
    """What the script answers, or None while a reload replaces the document
    it runs in."""
    try:
        return client.execute(script)
    except RuntimeError as e:
        if "no such frame" in str(e) or "unload" in str(e):
            return None
        raise


class PageStartFailure(unittest.TestCase):
    """One client; each broken page is served in turn and loaded afresh with
    the window hidden again."""

    @classmethod
    def setUpClass(cls):
        cls.pages = tempfile.mkdtemp(prefix="zeva-e2e-pages-")
        built = os.path.join(BUILD_DIR, "dist")
        for name, (breaks, _) in FAULTS.items():
            folder = os.path.join(cls.pages, name)
            shutil.copytree(built, folder)
            breaks(*renamed_imports(folder, name + "-"))
        cls.served = os.path.join(cls.pages, "served")
        cls.net = Localnet(registry=False).start()

    @classmethod
    def tearDownClass(cls):
        cls.net.stop()
        shutil.rmtree(cls.pages, ignore_errors=True)

    def serve(self, folder):
        if os.path.lexists(self.served):
            os.remove(self.served)
        os.symlink(folder, self.served)

    def test_a_page_that_cannot_start_shows_the_window_with_the_error_screen_and_its_error_is_sent_later(self):
        names = list(FAULTS)
        self.serve(os.path.join(self.pages, names[0]))
        env = dict(self.net.env, TEST_PAGE_DIR=self.served, PAGE_START_DEADLINE_MS=str(DEADLINE_MS))
        with Client(env=env, keyring=True) as c:
            kept = []
            for i, name in enumerate(names):
                with self.subTest(name):
                    if i > 0:
                        self.assertEqual(c.invoke("plugin:window|hide", {"label": "main"}), {"ok": None})
                        self.serve(os.path.join(self.pages, name))
                        c.execute("document.getElementById('root').replaceChildren(); setTimeout(() => location.reload(), 0)")
                    started = time.monotonic()
                    heading, message, button = wait_for(lambda: while_loading(c, SHOWN), 30, f"the error screen ({name})")
                    self.assertEqual([heading, button], ["Oops! Something went wrong...", "Try again"])
                    self.assertRegex(message, FAULTS[name][1])
                    wait_for(lambda: c.invoke("plugin:window|is_visible") == {"ok": True}, 10, "the window shown")
                    stored = json.loads(c.execute("return localStorage.getItem('zeva-early-errors')") or "[]")
                    kept = [e["message"] for e in stored]
                    self.assertIn(message, kept)
                    if name == "never_starts":
                        self.assertGreaterEqual(time.monotonic() - started, DEADLINE_MS / 1000 - 0.5)

            # The page as built starts, and its crash-report client sends
            # what the failed loads kept.
            self.serve(os.path.join(BUILD_DIR, "dist"))
            c.execute("setTimeout(() => location.reload(), 0)")
            wait_for(lambda: while_loading(c, "return location.pathname") == "/login/qr", 30, "the sign-in page")
            for message in kept:
                wait_for_event(self.net, lambda e: message in json.dumps(e.get("exception", {})), f"the report of {message}")
            self.assertIsNone(c.execute("return localStorage.getItem('zeva-early-errors')"))

    def test_a_page_that_runs_nothing_has_its_window_shown_by_the_shell_at_twice_the_deadline(self):
        # Not even the start watch runs (an engine that cannot parse it).
        blank = os.path.join(self.pages, "blank")
        os.makedirs(blank)
        with open(os.path.join(blank, "index.html"), "w") as f:
            f.write("<!doctype html><div id=root></div>")
        self.serve(blank)
        with Client(env=dict(self.net.env, TEST_PAGE_DIR=self.served, PAGE_START_DEADLINE_MS=str(DEADLINE_MS))) as c:
            self.assertEqual(c.invoke("plugin:window|is_visible"), {"ok": False})
            wait_for(lambda: c.invoke("plugin:window|is_visible") == {"ok": True}, 20, "the window shown by the shell")
            ended, log = c.quit_and_read_log(lambda client, pid: os.kill(pid, signal.SIGTERM), 20)
        self.assertIn('the page did not show the window "main" in time: the shell shows it', log)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


if __name__ == "__main__":
    unittest.main()
