"""Drives the real client under Xvfb through WebKitWebDriver.

The client is started by WebKitWebDriver with --test-automation, the flag that
lets an automation session take its main window. Calls go through the page's
own bridge (window.__zeva_ipc), exactly as the page makes them.
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

BUILD_DIR = os.environ.get("ZEVA_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
CLIENT = os.path.abspath(os.path.join(BUILD_DIR, "src", "ZEVA_AI"))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f"timed out waiting for {what}")


class Display:
    """A private Xvfb server."""

    def __init__(self):
        self.number = None
        self.process = None

    def start(self):
        # Xvfb picks a free display itself and writes its number to the pipe.
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x900x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.number = int(number)
        return f":{self.number}"

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)


class SessionBus:
    """A private D-Bus session bus, so nothing launches one of its own."""

    def __init__(self):
        self.process = None

    def start(self):
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.process.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        return address

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)


class Client:
    """One running client with an automation session on its main window."""

    def __init__(self, env=None, args=None):
        self.extra_env = env or {}
        self.extra_args = args or []
        self.home = tempfile.mkdtemp(prefix="zeva-e2e-")
        self.display = Display()
        self.bus = SessionBus()
        self.driver = None
        self.session = None
        self.port = None

    def environment(self):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display.start(),
            "DBUS_SESSION_BUS_ADDRESS": self.bus.start(),
            "GSETTINGS_BACKEND": "memory",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "NO_AT_BRIDGE": "1",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        env.update(self.extra_env)
        return env

    def start(self, timeout=30):
        self.port = free_port()
        self.log = open(os.path.join(self.home, "driver.log"), "w")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=self.environment(),
                                       stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(self._driver_ready, 10, "WebKitWebDriver")
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": CLIENT, "args": ["--test-automation"] + self.extra_args}}}}
        reply = self._request("POST", "/session", capabilities, timeout=timeout)
        self.session = reply["value"]["sessionId"]
        wait_for(lambda: self.execute("return document.readyState === 'complete' && !!window.__zeva_ipc"),
                 timeout, "the page")
        return self

    def _driver_ready(self):
        try:
            return self._request("GET", "/status", timeout=1)["value"]["ready"]
        except (OSError, urllib.error.URLError, ValueError):
            return False

    def _request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.loads(answer.read() or b"null")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"WebDriver {method} {path}: {e.read().decode(errors='replace')}") from None

    def execute(self, script, *args):
        reply = self._request("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})
        return reply["value"]

    def execute_async(self, script, *args, timeout=60):
        self._request("POST", f"/session/{self.session}/timeouts", {"script": int(timeout * 1000)})
        reply = self._request("POST", f"/session/{self.session}/execute/async",
                              {"script": script, "args": list(args)}, timeout=timeout + 5)
        return reply["value"]

    def invoke(self, command, args=None, timeout=60):
        """Calls a command through the page's bridge: {"ok": value} or {"err": text}."""
        # The answer travels as JSON text so that the key order of records
        # survives the WebDriver channel.
        script = """
            const done = arguments[arguments.length - 1];
            window.__zeva_ipc.invoke(arguments[0], arguments[1]).then(
                (value) => done(JSON.stringify({ ok: value === undefined ? null : value })),
                (error) => done(JSON.stringify({ err: error, kind: typeof error })));
        """
        return json.loads(self.execute_async(script, command, {} if args is None else args, timeout=timeout))

    def client_pid(self):
        """The process id of the client that WebKitWebDriver started, or None."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as f:
                    name = f.read().strip()
            except OSError:
                continue
            if int(fields[1]) == self.driver.pid and name == "ZEVA_AI":
                return int(entry)
        return None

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
        self.display.stop()
        self.bus.stop()
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
