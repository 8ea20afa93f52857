"""Drives the real client under Xvfb through WebKitWebDriver.

The client is started by WebKitWebDriver with --test-automation, the flag that
lets an automation session take its main window. Calls go through the page's
own bridge (window.__zeva_ipc), exactly as the page makes them.
"""

import collections
import contextlib
import json
import os
import shutil
import signal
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


def docker(*args, check=True, timeout=120):
    """The docker tool against the test engine (DOCKER_HOST of the environment)."""
    return subprocess.run(["docker", *args], check=check, capture_output=True, text=True, timeout=timeout)


def job_loop_periods(**periods):
    """TEST_JOB_LOOP_PERIODS (in ms): the tests' short Docker ping, start-job
    poll, pause after a job and wait before the success view, with any period
    given here in place of its default or added after them."""
    chosen = {"ping": 300, "poll": 400, "pause": 100, "success": 50, **periods}
    return ",".join(f"{name}={ms}" for name, ms in chosen.items())


# The output of the processes under test (the client, the driver that
# starts it): each file kept open here ends the message of a wait that fails
# with its last lines (read from at most its last 256 KiB).
OUTPUT_TAIL_LINES = 200
OUTPUT_TAIL_BYTES = 256 * 1024
_kept_outputs = []


class KeptOutput:
    """A file that takes a process's standard output and error
    (`stdout=output.file, stderr=subprocess.STDOUT`). Until it is closed, a
    wait that fails (wait_for, wait_shown, a WebDriver request, run_to_end)
    shows its last OUTPUT_TAIL_LINES lines."""

    def __init__(self, path, what):
        self.path = path
        self.what = what
        self.file = open(path, "a")
        _kept_outputs.append(self)

    def end(self):
        """The file's last OUTPUT_TAIL_BYTES."""
        self.file.flush()
        with open(self.path, "rb") as f:
            f.seek(max(0, os.path.getsize(self.path) - OUTPUT_TAIL_BYTES))
            return f.read().decode(errors="replace")

    def close(self):
        if self in _kept_outputs:
            _kept_outputs.remove(self)
        self.file.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def tail_note(what, text):
    """The last lines of a process's output, as a note under a failure."""
    kept = "".join(collections.deque(text.splitlines(keepends=True), OUTPUT_TAIL_LINES))
    return f"--- {what}, its last {OUTPUT_TAIL_LINES} lines at most ---\n{kept}--- the end of {what} ---"


def with_kept_output(error):
    """The error, with the last lines of every kept output noted under it."""
    for output in _kept_outputs:
        error.add_note(tail_note(f"{output.what} ({output.path})", output.end()))
    return error


def wait_shown(env, name, timeout=60):
    """The monotonic time at which a visible window whose title matches name
    was first found, and its id.

    `xdotool search --sync` looks again only every half second, which rounds
    every start-up figure up to the next half second; this asks every 10 ms."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                               capture_output=True, text=True, timeout=10)
        seen = time.monotonic()
        ids = found.stdout.split()
        if found.returncode == 0 and ids:
            return seen, ids[0]
        time.sleep(0.01)
    raise with_kept_output(TimeoutError(f"no visible window named {name} within {timeout} s"))


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise with_kept_output(TimeoutError(f"timed out waiting for {what}"))


def run_to_end(command, env, timeout=60):
    """Runs a command (the client launched a second time, say) to its end,
    its output captured; one that does not end in time fails with the last
    lines of its output."""
    try:
        return subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired as e:
        # On a time-out the output comes as bytes, whatever text says.
        for name, text in (("standard output", e.stdout), ("standard error", e.stderr)):
            if isinstance(text, bytes):
                text = text.decode(errors="replace")
            e.add_note(tail_note(f"the command's {name}", text or ""))
        raise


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
    """A private D-Bus session bus, so nothing launches one of its own.

    With activation=False the bus starts no services on demand (the desktop's
    service files are not read), so a name nobody owns stays unowned: a
    desktop without a credential store.
    """

    def __init__(self, activation=True):
        self.process = None
        self.activation = activation
        self.config = None

    def start(self):
        command = ["dbus-daemon", "--nofork", "--print-address=1"]
        if self.activation:
            command.append("--session")
        else:
            self.config = tempfile.NamedTemporaryFile("w", prefix="zeva-bus-", suffix=".conf", delete=False)
            self.config.write(BARE_SESSION_BUS)
            self.config.close()
            command.append(f"--config-file={self.config.name}")
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.process.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        return address

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)
            self.process.stdout.close()
        if self.config:
            os.unlink(self.config.name)


BARE_SESSION_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def wait_for_exit(pid, timeout):
    """Whether the process ended (or is only a zombie) within the time."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except OSError:
            return True
        time.sleep(0.05)
    return False


def files_containing(root, text):
    """The files under root whose bytes contain text (UTF-8)."""
    needle = text.encode()
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


class Keyring:
    """gnome-keyring-daemon's Secret Service on a given session bus, with the
    login keyring created and unlocked under the given home (unlock=False:
    an existing login keyring stays locked).

    The keyring gets a password: with an empty one gnome-keyring makes no
    login keyring, and a keyring without a password would be kept in clear.
    """

    PASSWORD = "e2e-keyring-password"

    def __init__(self, env, unlock=True):
        self.unlock = unlock
        self.env = {k: env[k] for k in ("HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                                        "PATH") if k in env}
        self.process = None

    def start(self):
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        command = ["gnome-keyring-daemon", "--components=secrets", "--foreground"]
        if self.unlock:
            command.append("--unlock")
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env)
        if self.unlock:
            self.process.stdin.write(self.PASSWORD.encode())
        self.process.stdin.close()
        try:
            wait_for(self._default_collection, 10, "the login keyring")
        except TimeoutError:
            self.stop()
            raise
        return self

    def _default_collection(self):
        # Asked only once the daemon owns the name: a call to the unowned name
        # would have the bus start a keyring of its own from the desktop's
        # service files.
        owned = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
            env=self.env, capture_output=True, text=True, timeout=10)
        if "boolean true" not in owned.stdout:
            return False
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
             "org.freedesktop.Secret.Service.ReadAlias", "string:default"],
            env=self.env, capture_output=True, text=True, timeout=10)
        return reply.returncode == 0 and "/org/freedesktop/secrets/collection/" in reply.stdout

    def stop(self):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            self.process = None


# The centre of the element on the window, in its pixels: the page's boxes
# count in the units of the body's zoom.
SCREEN_CENTRE = """
    const r = document.querySelector(arguments[0]).getBoundingClientRect();
    const zoom = parseFloat(getComputedStyle(document.body).zoom) || 1;
    return [Math.round((r.left + r.width / 2) * zoom), Math.round((r.top + r.height / 2) * zoom)];
"""


def webdriver_request(port, method, path, body=None, timeout=60):
    """One request to the WebKitWebDriver on port: its answer's JSON."""
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            return json.loads(answer.read() or b"null")
    except urllib.error.HTTPError as e:
        raise with_kept_output(RuntimeError(f"WebDriver {method} {path}: {e.read().decode(errors='replace')}")) \
            from None
    except OSError as e:
        raise with_kept_output(e)


def webdriver_ready(port):
    try:
        return webdriver_request(port, "GET", "/status", timeout=1)["value"]["ready"]
    except (OSError, urllib.error.URLError, ValueError):
        return False


class Client:
    """One running client with an automation session on its main window.

    keyring=True starts gnome-keyring's Secret Service, unlocked, on the
    client's private session bus before the client starts; keyring=False
    (the default) leaves the bus as it is. restart() ends the client and
    starts it again in the same home, display, bus and keyring.
    """

    def __init__(self, env=None, args=None, keyring=False):
        self.extra_env = env or {}
        self.extra_args = args or []
        self.home = tempfile.mkdtemp(prefix="zeva-e2e-")
        self.display = Display()
        self.bus = SessionBus()
        self.with_keyring = keyring
        self.keyring = None
        self.driver = None
        self.session = None
        self.port = None
        self._env = None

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

    def start(self, timeout=90):
        """Starts the client (or, after the first start, again); a start that
        fails stops everything it started (the display, bus and keyring too)."""
        try:
            return self._start(timeout)
        except BaseException:
            self.stop()
            raise

    def _start(self, timeout):
        if self._env is None:
            self._env = self.environment()
            if self.with_keyring:
                self.keyring = Keyring(self._env).start()
        self.port = free_port()
        # The driver's output, and the client's, which the driver passes on.
        self.log = KeptOutput(os.path.join(self.home, "driver.log"), "the output of WebKitWebDriver and the client")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=self._env,
                                       stdout=self.log.file, stderr=subprocess.STDOUT)
        wait_for(self._driver_ready, 10, "WebKitWebDriver")
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": CLIENT, "args": ["--test-automation"] + self.extra_args}}}}
        reply = self._request("POST", "/session", capabilities, timeout=timeout)
        self.session = reply["value"]["sessionId"]
        wait_for(lambda: self.execute("return document.readyState === 'complete' && !!window.__zeva_ipc"),
                 timeout, "the page")
        return self

    def _driver_ready(self):
        return webdriver_ready(self.port)

    def _request(self, method, path, body=None, timeout=60):
        return webdriver_request(self.port, method, path, body, timeout)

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

    def pointer_click(self, css):
        """Clicks the centre of the element that the CSS selector finds with
        the X pointer, as a user does: the click lands on whatever lies on
        top there."""
        x, y = self.execute(SCREEN_CENTRE, css)
        display = {"DISPLAY": f":{self.display.number}"}
        window = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zeva AI - "],
                                                 env=display, capture_output=True, text=True,
                                                 timeout=10).stdout.split(), 10, "the main window")[0]
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=display,
                       check=True, capture_output=True, timeout=10)

    @contextlib.contextmanager
    def in_frame(self, css):
        """execute() and invoke() run inside the frame that the CSS selector
        finds, until the block ends; then in the top document again."""
        found = self._request("POST", f"/session/{self.session}/element", {"using": "css selector", "value": css})
        self._request("POST", f"/session/{self.session}/frame", {"id": found["value"]})
        try:
            yield self
        finally:
            self._request("POST", f"/session/{self.session}/frame", {"id": None})

    def read_once(self, path, timeout=60):
        """Reads bytes that a command answered by their one-shot path, in the
        page: the bytes, or None when the path serves nothing."""
        script = """
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then((r) => r.ok ? r.arrayBuffer() : null).then(
                (b) => done(b === null ? null : Array.from(new Uint8Array(b))),
                () => done(null));
        """
        got = self.execute_async(script, path, timeout=timeout)
        return None if got is None else bytes(got)

    def store_token(self, token):
        """Stores a member's access token in the page's record store, as a
        sign-in does; a reload or restart then signs the member in the way a
        returning member is."""
        answer = self.invoke("plugin:secure-store|insert", {"key": "accessToken", "value": token})
        if "ok" not in answer:
            raise RuntimeError(f"the record store refused the token: {answer}")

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

    def _client_pids(self):
        """The client processes the driver started."""
        if not self.driver:
            return []
        found = subprocess.run(["pgrep", "-P", str(self.driver.pid)], capture_output=True, text=True)
        return [int(p) for p in found.stdout.split()]

    def _stop_client(self):
        clients = self._client_pids()
        if self.session:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=10)
            except Exception:
                pass
            self.session = None
        if self.driver:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
            self.driver = None
            self.log.close()
        # A client that outlived its driver would take the next start for a
        # second launch and hand it over.
        for pid in clients:
            if not wait_for_exit(pid, 10):
                os.kill(pid, signal.SIGTERM)
                wait_for_exit(pid, 10)

    def restart(self, timeout=90):
        """Ends the client and starts it again; the home and the keyring stay."""
        self._stop_client()
        return self.start(timeout)

    def stop(self):
        self._stop_client()
        if self.keyring:
            self.keyring.stop()
        self.display.stop()
        self.bus.stop()
        shutil.rmtree(self.home, ignore_errors=True)

    def quit_and_read_log(self, quit, within):
        """Quits the client by quit(client, pid) and waits at most `within`
        seconds for its process to end: whether it ended, and the driver's log
        with the client's output."""
        pid = self.client_pid()
        if pid is None:
            raise AssertionError("the client's process was not found")
        quit(self, pid)
        ended = wait_for_exit(pid, within)
        with open(os.path.join(self.home, "driver.log")) as f:
            return ended, f.read()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class RecordingClient(Client):
    """Keeps the environment the client runs in, for second launches."""

    def environment(self):
        self.env = super().environment()
        return self.env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env={"DISPLAY": self.env["DISPLAY"]},
                              capture_output=True, text=True, timeout=20)

    def main_window_id(self):
        found = wait_for(lambda: self.xdotool("search", "--onlyvisible", "--name", "^Zeva AI - ").stdout.split(),
                         10, "the main window")
        return int(found[0])

    def second_launch(self, *args, without_display=False):
        env = {k: v for k, v in self.env.items() if not (without_display and k == "DISPLAY")}
        return run_to_end([CLIENT, *args], env)
