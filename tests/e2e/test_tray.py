"""The tray icon of the real client on a private session bus with a stand-in
StatusNotifierWatcher, and the dialogs."""

import os
import queue
import signal
import subprocess
import threading
import time
import unittest

from harness import BUILD_DIR, Client, wait_for
from localnet import Localnet
from signin_page import Page

class Bus:
    """A private session bus with the stand-in watcher on it."""

    def __init__(self):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.watcher = subprocess.Popen([os.path.join(BUILD_DIR, "tests", "plugins", "fake_watcher"), self.address],
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.expect("ready")

    def _read(self):
        for line in self.watcher.stdout:
            self.lines.put(line.strip())

    def expect(self, prefix, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if line.startswith(prefix):
                return line.split(" ", 1)[-1]
        raise TimeoutError(f"the watcher never printed {prefix}")

    def call(self, name, path, method, *args):
        return subprocess.run(["gdbus", "call", "--address", self.address, "--dest", name, "--object-path", path,
                               "--method", method, "--", *args], capture_output=True, text=True, timeout=20)

    def stop(self):
        self.watcher.terminate()
        self.watcher.wait(10)
        self.daemon.terminate()
        self.daemon.wait(10)



def choose_language(page, code):
    """Through the sign-in page's language chooser; the tray is built anew."""
    page.wait_gone("[role=dialog]")
    page.click("[data-testid=language-button]")
    page.click(f"[role=dialog] button[data-code='{code}']")
    page.js("[...document.querySelectorAll('[role=dialog] button')].pop().click()")
    wait_for(lambda: page.js("return localStorage.getItem('i18nextLng')") == code, 10, f"the language {code}")


class Tray(unittest.TestCase):
    def setUp(self):
        self.bus = Bus()
        self.client = Client(env={"DBUS_SESSION_BUS_ADDRESS": self.bus.address}).start()

    def tearDown(self):
        self.client.stop()
        self.bus.stop()

    def visible(self):
        return self.client.invoke("plugin:window|is_visible") == {"ok": True}

    def test_the_pages_tray_icon_shows_the_window_and_quits(self):
        name = self.bus.expect("registered")
        layout = self.bus.call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        for text in ("'Show window'", "'Check for updates'", "'Quit'"):
            self.assertIn(text, layout.stdout, layout.stderr)
        wait_for(self.visible, 10, "the window")

        self.assertEqual(self.client.invoke("plugin:window|hide"), {"ok": None})
        clicked = self.bus.call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "7", "9")
        self.assertEqual(clicked.returncode, 0, clicked.stderr)
        wait_for(self.visible, 10, "the window shown by a left click")

        self.assertEqual(self.client.invoke("plugin:window|hide"), {"ok": None})
        self.bus.call(name, "/MenuBar", "com.canonical.dbusmenu.Event", "1", "clicked", "<0>", "0")
        wait_for(self.visible, 10, "the window shown by the menu")

        # Quit ends the application at once, without the close question.
        self.bus.call(name, "/MenuBar", "com.canonical.dbusmenu.Event", "4", "clicked", "<0>", "0")
        self.assertEqual(self.bus.expect("gone"), name)
        with self.assertRaises(Exception):
            self.client.execute("return 1")

    def test_ask_dialog_answers_the_pressed_button(self):
        script = """
            const done = arguments[arguments.length - 1];
            window.__zeva_ipc.invoke("plugin:dialog|ask", { title: "E2E question", message: "Proceed?" })
              .then((v) => done({ ok: v }), (e) => done({ err: String(e) }));
        """
        answers = []
        thread = threading.Thread(target=lambda: answers.append(self.client.execute_async(script, timeout=30)))
        thread.start()
        display = {"DISPLAY": f":{self.client.display.number}"}
        found = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^E2E question$"],
                                                env=display, capture_output=True, text=True).stdout.split(),
                         15, "the dialog")
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=display, timeout=10)
        subprocess.run(["xdotool", "key", "Return"], env=display, timeout=10)
        thread.join(40)
        self.assertEqual(answers, [{"ok": True}])


class HandlesOverHours(unittest.TestCase):
    """Rebuilding the tray on every change of language, offering an update
    again and again, and reloading the page leave the shell's handles and
    listeners where they were."""

    ROUNDS = 20

    def setUp(self):
        self.bus = Bus()
        self.net = Localnet(registry=False).start()
        # Offered by the page's own first check.
        self.net.publish_update("0.2.3", notes="New things")
        self.client = Client(env={**self.net.env, "DBUS_SESSION_BUS_ADDRESS": self.bus.address}).start()
        self.page = Page(self.client)

    def tearDown(self):
        self.client.stop()
        self.net.stop()
        self.bus.stop()

    def handles(self):
        return self.client.invoke("test_shell_handles")["ok"]

    def offer_from_the_tray(self, tray):
        p = self.page
        p.wait_gone("[role=dialog]")
        self.bus.call(tray, "/MenuBar", "com.canonical.dbusmenu.Event", "2", "clicked", "<0>", "0")
        p.wait_for("[data-testid=update-later]")
        p.click("[data-testid=update-later]")

    def test_language_changes_offers_and_a_reload_leave_the_counts_alone(self):
        self.page.wait_login_page()
        tray = self.bus.expect("registered")
        # The first offer is held for the user: one handle that stays.
        self.page.click("[data-testid=update-later]")
        self.page.wait_gone("[role=dialog]")
        start = self.handles()

        for round in range(self.ROUNDS):
            choose_language(self.page, "de-DE" if round % 2 == 0 else "en-US")
            tray = self.bus.expect("registered")
            self.offer_from_the_tray(tray)
        self.page.wait_gone("[role=dialog]")
        wait_for(lambda: self.handles() == start, 15, f"the counts back at {start}, not {self.handles()}")

        # A reload: the new page's listeners replace the old page's.
        self.net.publish_update("0.2.2")
        self.client.execute("location.reload()")
        self.page.wait_login_page()
        self.bus.expect("registered")
        wait_for(lambda: self.handles()["listeners"] == start["listeners"], 15,
                 f"the listeners back at {start['listeners']}, not {self.handles()['listeners']}")


class LaterWhileTheTraysCheckWaits(unittest.TestCase):
    """A change of language rebuilds the tray and starts the page's own
    check, which offers a new version; "Check for updates" is clicked in the
    rebuilt tray while that offer is open, and "Later" before the tray's
    check has its answer. The offer goes and that answer does not bring it
    back; a check asked after "Later" offers it again."""

    def setUp(self):
        self.bus = Bus()
        self.net = Localnet(registry=False).start()
        self.client = Client(env={**self.net.env, "DBUS_SESSION_BUS_ADDRESS": self.bus.address}).start()
        self.page = Page(self.client)

    def tearDown(self):
        self.client.stop()
        self.net.stop()
        self.bus.stop()

    # Every check that ends writes hasUpdate: emptied first, it is there
    # again once the next check has ended and done what its answer asks.
    def forget_checks(self):
        self.page.stores()
        self.page.js("window.__e2eStores.app.setState({ hasUpdate: undefined })")

    def wait_check_ended(self, what):
        wait_for(lambda: self.page.state("app", "hasUpdate").get("hasUpdate") is not None, 30, what)
        # What the answer opens is drawn by the next frame.
        self.client.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)))")

    def click_check_for_updates(self, tray):
        called = self.bus.call(tray, "/MenuBar", "com.canonical.dbusmenu.Event", "2", "clicked", "<0>", "0")
        self.assertEqual(called.returncode, 0, called.stderr)

    def test_later_puts_off_the_offer_before_the_trays_check_answers(self):
        p = self.page
        p.wait_login_page()
        self.bus.expect("registered")
        wait_for(lambda: p.state("app", "hasUpdate").get("hasUpdate") is False, 30, "the first check")

        self.net.publish_update("0.2.3", notes="New things")
        choose_language(p, "de-DE")
        tray = self.bus.expect("registered")
        p.wait_for("[data-testid=update-later]", 30)
        self.assertEqual(p.text("[data-testid=update-title]"), "Neue Version verfügbar 0.2.3")

        self.net.set_fault("update:manifest", hold=True, times=1)
        self.click_check_for_updates(tray)
        wait_for(lambda: self.net.faults() == [], 30, "the tray's check to wait for its answer")
        self.forget_checks()
        p.click("[data-testid=update-later]")
        p.wait_gone("[role=dialog]")
        self.wait_check_ended('the check that follows "Later"')
        self.assertEqual(p.shown_dialogs(), [])

        self.forget_checks()
        self.net.clear_faults()
        self.wait_check_ended("the tray's check")
        self.assertEqual(p.shown_dialogs(), [])
        self.assertFalse(p.exists("[data-testid=update-later]"))

        self.click_check_for_updates(tray)
        p.wait_for("[data-testid=update-later]", 30)
        self.assertEqual(p.text("[data-testid=update-title]"), "Neue Version verfügbar 0.2.3")


class QuitWithADialogOpen(unittest.TestCase):
    def test_a_stop_signal_ends_the_client_while_a_dialog_waits(self):
        with Client() as client:
            client.execute("""window.__zeva_ipc.invoke("plugin:dialog|message",
                                  { title: "E2E waiting", message: "Still here" }); return true;""")
            display = {"DISPLAY": f":{client.display.number}"}
            wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^E2E waiting$"],
                                            env=display, capture_output=True, text=True).stdout.split(),
                     15, "the dialog")
            # The page goes on answering while the dialog waits.
            self.assertEqual(client.invoke("plugin:app|version"), {"ok": "0.2.2"})
            pid = client.client_pid()
            self.assertIsNotNone(pid)
            os.kill(pid, signal.SIGTERM)
            wait_for(lambda: not os.path.exists(f"/proc/{pid}") or open(f"/proc/{pid}/stat").read().split()[2] == "Z",
                     10, "the client to end")


if __name__ == "__main__":
    unittest.main()
