import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import CLIENT, Client, Display, KeptOutput, SessionBus, run_to_end, wait_for, wait_shown

ENV_KEYS = ["APP_SOCKET_URL", "APP_SOCKET_USERNAME", "APP_SOCKET_PASSWORD", "ACCOUNT_SERVICE_NAME",
            "ZEVA_AI_API_KEY", "ENV", "JOB_LOG_SOCKET_URL", "JOB_LOG_SOCKET_USERNAME",
            "JOB_LOG_SOCKET_PASSWORD", "ZEVA_AI_BASE_URL", "ACCOUNT_BASE_URL", "WEBSITE_BUY_NODE_URL",
            "ACCOUNT_LOGIN_BASE_URL"]


class Foundation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.client = Client(env={"APP_SOCKET_URL": 'https://quote"and\\backslash.invalid',
                                 "DOCKER_HOST": "unix:///nonexistent/docker.sock"}).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()

    def test_env_config_keys_in_order_and_values_escaped(self):
        for _ in range(2):
            self.assertEqual(self.client.invoke("load_env_config"), {"ok": None})
            self.assertEqual(self.client.execute("return Object.keys(window.config)"), ENV_KEYS)
        self.assertEqual(self.client.execute("return window.config.ENV"), "PRODUCTION")
        self.assertEqual(self.client.execute("return window.config.APP_SOCKET_URL"),
                         'https://quote"and\\backslash.invalid')

    def test_sync_command_answers_a_boolean(self):
        self.assertEqual(self.client.invoke("check_is_msix"), {"ok": False})

    def test_async_command_without_an_engine(self):
        answer = self.client.invoke("docker_ping")
        self.assertEqual(answer["kind"], "string")
        self.assertTrue(answer["err"].startswith("Docker is not running: "), answer)

    def test_the_diagnosis_learns_why_the_engine_does_not_answer(self):
        self.assertEqual(self.client.invoke("docker_engine_problem"),
                         {"ok": {"cause": "no-engine", "address": "/nonexistent/docker.sock"}})

    def test_pushes_of_each_line_form_reach_the_page(self):
        self.client.execute("""
            window.__seen = [];
            window.handleDockerLogs = (line) => window.__seen.push(line);
        """)
        run = self.client.invoke("docker_run_container", {"image": "x", "name": "mervane-t\"1"})
        self.assertTrue(run["err"].startswith("Failed to create container: "), run)
        removal = self.client.invoke("docker_remove_container", {"container": "mervane-t\"1"})
        seen = json.loads(self.client.execute("return JSON.stringify(window.__seen)"))
        self.assertEqual(seen, [{"status": "initializing", "message": 'Creating container mervane-t"1'},
                                removal["err"]])

    def test_rejections_are_plain_strings(self):
        cases = [
            ("docker_Ping", {}, "Command docker_Ping not found"),
            ("no_such_command", {}, "Command no_such_command not found"),
            ("plugin:event|listen", {},
             "invalid args `event` for command `plugin:event|listen`: "
             "command plugin:event|listen missing required key event"),
            ("plugin:event|listen", {"event": 5},
             "invalid args `event` for command `plugin:event|listen`: "
             "invalid type: integer `5`, expected a string"),
        ]
        for command, args, text in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.client.invoke(command, args), {"err": text, "kind": "string"})

    def test_window_shown_by_the_page(self):
        wait_for(lambda: self.client.invoke("plugin:window|is_visible") == {"ok": True}, 10, "the window")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zeva AI - "],
                               env={"DISPLAY": f":{self.client.display.number}"}, capture_output=True)
        self.assertEqual(found.returncode, 0, found.stderr)
        self.assertEqual(self.client.invoke("plugin:window|hide"), {"ok": None})
        self.assertEqual(self.client.invoke("plugin:window|is_visible"), {"ok": False})
        self.assertEqual(self.client.invoke("plugin:window|show"), {"ok": None})
        self.assertEqual(self.client.invoke("plugin:window|is_visible"), {"ok": True})

    def test_app_events_reach_listeners(self):
        script = """
            const done = arguments[arguments.length - 1];
            window.__zeva_ipc.listen("test://ping", (e) => done(e.payload)).then(
                () => window.__zeva_ipc.invoke("plugin:event|emit", { event: "test://ping", payload: [1, "a"] }));
        """
        self.assertEqual(self.client.execute_async(script, timeout=10), [1, "a"])

    def test_the_page_style(self):
        def signin_page():
            try:
                return self.client.execute("return !!document.querySelector('[data-testid=login-card]')")
            except RuntimeError:  # the page is reloading
                return False

        wait_for(signin_page, 30, "the sign-in page")
        style = self.client.execute_async("""
            const done = arguments[arguments.length - 1];
            document.fonts.ready.then(() => {
                // Before the probes below ask for the other faces.
                const fonts = [...document.fonts].filter((f) => f.status === "loaded")
                    .map((f) => f.family.replace(/"/g, "") + " " + f.unicodeRange.split(",")[0]);
                const css = (e) => getComputedStyle(e);
                const unquoted = (family) => family.replace(/"/g, "");
                const probe = (tag, className, disabled) => {
                    const e = document.createElement(tag);
                    e.className = className;
                    e.disabled = disabled;
                    e.textContent = "Zeva";
                    document.body.appendChild(e);
                    const s = css(e);
                    const seen = { family: unquoted(s.fontFamily), cursor: s.cursor };
                    e.remove();
                    return seen;
                };
                const root = css(document.documentElement);
                const body = css(document.body);
                done({
                    fonts,
                    family: unquoted(root.fontFamily), size: root.fontSize, weight: root.fontWeight, lineHeight: root.lineHeight,
                    zoom: body.zoom, select: body.webkitUserSelect,
                    overflow: [document.documentElement, document.body, document.getElementById("root")]
                        .map((e) => css(e).overflow),
                    interLoaded: document.fonts.check("16px Inter", "Zeva"),
                    button: probe("button", "", false).cursor,
                    disabledButton: probe("button", "", true).cursor,
                    mono: probe("span", "font-mono", false).family,
                    log: probe("span", "font-log", false).family,
                    entryBackground: document.querySelector("head > style")?.sheet?.cssRules[0]?.style.backgroundColor,
                });
            });
        """, timeout=20)
        self.assertEqual(style, {
            # The sign-in page in English needs the Latin part of one face.
            "fonts": ["Inter U+0-ff"],
            "family": "Inter, sans-serif", "size": "16px", "weight": "400", "lineHeight": "24px",
            "zoom": "1.15", "select": "none", "overflow": ["hidden"] * 3, "interLoaded": True,
            "button": "pointer", "disabledButton": "not-allowed",
            "mono": "ChivoMono, ui-monospace, monospace", "log": "DMMono, ui-monospace, monospace",
            # Applied only when the document's policy allows its inline style.
            "entryBackground": "rgb(15, 15, 17)",
        })

    def test_history_route_serves_the_page_and_foreign_navigation_is_refused(self):
        self.client._request("POST", f"/session/{self.client.session}/url",
                             {"url": "app://localhost/main/train-ai"})
        def started():
            # A script that runs while the page routes on by a reload has no
            # answer: that page has not started yet.
            try:
                return self.client.execute("return !!window.config")
            except RuntimeError:
                return False

        wait_for(started, 10, "the page's start-up")
        self.assertEqual(self.client.execute("return location.pathname"), "/main/train-ai")
        self.assertEqual(self.client.execute("return document.title"), "ZEVA AI")
        self.assertTrue(self.client.execute("return !!document.getElementById('root')"))
        self.client.execute("location.href = 'http://127.0.0.1:9/elsewhere'")
        time.sleep(0.5)
        # The page itself routes on (no one is signed in); it never leaves
        # its own origin.
        self.assertEqual(self.client.execute("return location.origin"), "app://localhost")


class BuildTimeContext(unittest.TestCase):
    """The window title's tagline and the updater's settings come from the
    build; the environment replaces them only under the test flag."""

    TAGLINE = "Tagline from the environment"

    def title_of(self, display):
        _, window = wait_shown({"DISPLAY": display}, "^Zeva AI - ", 60)
        found = subprocess.run(["xdotool", "getwindowname", window], env={"DISPLAY": display},
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(found.returncode, 0, found.stderr)
        return found.stdout.strip()

    def test_without_the_flag_the_environment_changes_nothing(self):
        home = tempfile.mkdtemp(prefix="zeva-context-")
        display, bus = Display(), SessionBus()
        env = dict(os.environ)
        env.update({"DISPLAY": display.start(), "DBUS_SESSION_BUS_ADDRESS": bus.start(), "HOME": home,
                    "XDG_RUNTIME_DIR": os.path.join(home, "run"), "GSETTINGS_BACKEND": "memory",
                    "NO_AT_BRIDGE": "1", "WEBKIT_DISABLE_DMABUF_RENDERER": "1", "WINDOW_TAGLINE": self.TAGLINE,
                    "UPDATE_PUBKEY": "a-key-from-the-environment"})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        output = KeptOutput(os.path.join(home, "client.log"), "the client's output")
        client = subprocess.Popen([CLIENT], env=env, stdout=output.file, stderr=subprocess.STDOUT)
        try:
            title = self.title_of(env["DISPLAY"])
        finally:
            client.terminate()
            client.wait(30)
            output.close()
            bus.stop()
            display.stop()
            shutil.rmtree(home, ignore_errors=True)
        self.assertTrue(title.startswith("Zeva AI - "), title)
        self.assertNotIn(self.TAGLINE, title)

    def test_under_the_flag_the_environment_replaces_them(self):
        with Client(env={"WINDOW_TAGLINE": self.TAGLINE}) as client:
            self.assertEqual(self.title_of(f":{client.display.number}"), "Zeva AI - " + self.TAGLINE)


class FailedWaits(unittest.TestCase):
    """A wait for the client that fails shows the end of the client's output
    under its message; here the client ends at once, on an unreadable
    report-service address, and says why."""

    EARLY_END = {"REPORT_DSN": "not an address"}
    SAID = "invalid report-service address: "

    def notes(self, raised):
        return "\n".join(getattr(raised.exception, "__notes__", []))

    def test_a_window_that_never_shows(self):
        home = tempfile.mkdtemp(prefix="zeva-wait-")
        display = Display()
        env = {**os.environ, **self.EARLY_END, "DISPLAY": display.start(), "HOME": home}
        try:
            with KeptOutput(os.path.join(home, "client.log"), "the client's output") as output:
                subprocess.run([CLIENT], env=env, stdout=output.file, stderr=subprocess.STDOUT, timeout=60)
                with self.assertRaises(TimeoutError) as raised:
                    wait_shown({"DISPLAY": env["DISPLAY"]}, "^Zeva AI - ", 1)
        finally:
            display.stop()
            shutil.rmtree(home, ignore_errors=True)
        self.assertIn(self.SAID, self.notes(raised))

    def test_a_session_that_never_starts(self):
        client = Client(env=self.EARLY_END)
        # WebKitWebDriver waits for the automation connection until the
        # request's own deadline.
        with self.assertRaises(OSError) as raised:
            client.start(timeout=3)
        self.assertIn(self.SAID, self.notes(raised))
        self.assertFalse(os.path.exists(client.home), "the failed start left its home")

    def test_a_launch_that_does_not_end(self):
        with self.assertRaises(subprocess.TimeoutExpired) as raised:
            run_to_end(["sh", "-c", "echo starting; echo held up >&2; exec sleep 30"], dict(os.environ), 1)
        self.assertIn("starting", self.notes(raised))
        self.assertIn("held up", self.notes(raised))


# Keeps the native side busy: calls answered from the worker threads, pushes
# into the page and app events, a few hundred in flight at any time.
LOAD = """
window.__load = 0;
window.handleDockerLogs = () => {};
const ipc = window.__zeva_ipc;
const round = () => {
    const calls = [];
    for (let i = 0; i < 40; i++) {
        calls.push(ipc.invoke("docker_ping").catch(() => {}));
        calls.push(ipc.invoke("docker_run_container", { image: "x", name: "mervane-load" }).catch(() => {}));
        calls.push(ipc.invoke("plugin:event|emit", { event: "test://load", payload: i }).catch(() => {}));
        calls.push(ipc.invoke("load_env_config").catch(() => {}));
    }
    window.__load += calls.length;
    Promise.all(calls).then(round);
};
ipc.listen("test://load", () => {}).then(() => { round(); round(); round(); });
return true;
"""


class QuitUnderLoad(unittest.TestCase):
    """Quitting while commands and pushes are in flight: every GTK and WebKit
    call stays on the main thread (the client's check aborts it otherwise),
    and the client ends at once."""

    def quit_under_load(self, quit):
        for _ in range(3):
            with Client(env={"DOCKER_HOST": "unix:///nonexistent/docker.sock"}) as client:
                client.execute(LOAD)
                wait_for(lambda: client.execute("return window.__load") > 400, 30, "calls in flight")
                ended, log = client.quit_and_read_log(quit, 5)
                self.assertTrue(ended, "the client did not end")
                self.assertNotIn("GTK called off the main thread", log)
                self.assertNotIn("AddressSanitizer", log)
                self.assertNotIn("terminate called", log)

    def test_the_page_exit_call(self):
        self.quit_under_load(lambda client, pid: client.execute(
            "setTimeout(() => window.__zeva_ipc.invoke('plugin:process|exit', { code: 0 }), 300); return true;"))

    def test_a_stop_signal(self):
        self.quit_under_load(lambda client, pid: os.kill(pid, signal.SIGTERM))


if __name__ == "__main__":
    unittest.main()
