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

MAKE_TRAY = """
    const done = arguments[arguments.length - 1];
    const ipc = window.__zeva_ipc;
    (async () => {
      window.__tray = window.__tray || [];
      window.__menu = window.__menu || [];
      await ipc.listen("e2e-tray", (e) => window.__tray.push(e.payload));
      await ipc.listen("e2e-menu", (e) => window.__menu.push(e.payload));
      const icon = await ipc.invoke("plugin:app|default_window_icon");
      const [menu] = await ipc.invoke("plugin:menu|new", { kind: "Menu", handler: "e2e-menu", options: {
          items: [{ id: "show", text: "Show" }, { item: "Separator" }, { item: "Quit", text: "Quit" }] } });
      const [rid] = await ipc.invoke("plugin:tray|new", { handler: "e2e-tray",
          options: { id: "main", icon, menu: [menu, "Menu"], tooltip: "Zeva AI" } });
      return rid;
    })().then((rid) => done({ ok: rid }), (e) => done({ err: String(e) }));
"""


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


class Tray(unittest.TestCase):
    def setUp(self):
        self.bus = Bus()
        self.client = Client(env={"DBUS_SESSION_BUS_ADDRESS": self.bus.address}).start()

    def tearDown(self):
        self.client.stop()
        self.bus.stop()

    def test_left_click_reaches_the_page_release_removes_and_quit_ends(self):
        rid = self.client.execute_async(MAKE_TRAY, timeout=20)
        self.assertIn("ok", rid, rid)
        name = self.bus.expect("registered")
        clicked = self.bus.call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "7", "9")
        self.assertEqual(clicked.returncode, 0, clicked.stderr)
        wait_for(lambda: self.client.execute("return window.__tray.length") == 1, 10, "the click")
        self.assertEqual(self.client.execute("return window.__tray[0]"),
                         {"type": "Click", "id": "main", "position": {"x": 7, "y": 9}, "button": "Left",
                          "buttonState": "Up"})
        layout = self.bus.call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        self.assertIn("'Show'", layout.stdout, layout.stderr)
        self.bus.call(name, "/MenuBar", "com.canonical.dbusmenu.Event", "1", "clicked", "<0>", "0")
        wait_for(lambda: self.client.execute("return window.__menu") == ["show"], 10, "the menu entry")

        self.assertEqual(self.client.invoke("plugin:resources|close", {"rid": rid["ok"]}), {"ok": None})
        self.assertEqual(self.bus.expect("gone"), name)
        self.assertEqual(self.client.invoke("plugin:tray|get_by_id", {"id": "main"}), {"ok": None})

        self.assertIn("ok", self.client.execute_async(MAKE_TRAY, timeout=20))
        second = self.bus.expect("registered")
        self.bus.call(second, "/MenuBar", "com.canonical.dbusmenu.Event", "3", "clicked", "<0>", "0")
        self.assertEqual(self.bus.expect("gone"), second)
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
