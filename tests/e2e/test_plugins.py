"""The shell's plug-ins in the real client: grants, window, close request,
blocked keys, second launch with deep links, autostart."""

import os
import time
import unittest

from harness import CLIENT, RecordingClient, wait_for
from x11_close import request_close


class Plugins(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.client = RecordingClient().start()
        wait_for(lambda: cls.client.invoke("plugin:window|is_visible") == {"ok": True}, 10, "the window")

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()

    def invoke(self, command, args=None):
        return self.client.invoke(command, args)

    def test_grants_refuse_with_their_texts(self):
        cases = [
            ("plugin:window|set_size", {"value": 1}, {"err": "Command plugin:window|set_size not allowed by ACL",
                                                      "kind": "string"}),
            ("plugin:deep-link|get_current", {}, {"err": "Command plugin:deep-link|get_current not allowed by ACL",
                                                  "kind": "string"}),
            ("plugin:secret-store|save", {}, {"err": "plugin secret-store not found", "kind": "string"}),
            ("plugin:opener|open_url", {"url": "file:///etc/passwd"},
             {"err": "Not allowed to open url file:///etc/passwd", "kind": "string"}),
            ("plugin:app|version", {}, {"ok": "0.2.2"}),
            ("plugin:app|name", {}, {"ok": "Zeva AI"}),
            ("plugin:app|identifier", {}, {"ok": "com.mervane.zevai.desktop"}),
            ("plugin:os|platform", {}, {"ok": "linux"}),
            ("load_env_config", {}, {"ok": None}),
        ]
        for command, args, answer in cases:
            with self.subTest(command=command):
                self.assertEqual(self.invoke(command, args), answer)

    def test_os_facts_are_in_the_page_before_it_loads(self):
        facts = self.client.execute("return window.__zeva_os")
        self.assertEqual(facts["platform"], "linux")
        self.assertEqual(facts["eol"], "\n")
        hostname = self.invoke("plugin:os|hostname")
        self.assertEqual(hostname, {"ok": os.uname().nodename})

    def test_window_icon_is_a_handle_that_can_be_released(self):
        rid = self.invoke("plugin:app|default_window_icon")["ok"]
        self.assertIsInstance(rid, int)
        self.assertEqual(self.invoke("plugin:resources|close", {"rid": rid}), {"ok": None})

    def test_window_hide_show_and_focus(self):
        self.assertEqual(self.invoke("plugin:window|hide"), {"ok": None})
        self.assertEqual(self.invoke("plugin:window|is_visible"), {"ok": False})
        self.assertEqual(self.client.xdotool("search", "--onlyvisible", "--name", "^Zeva AI - ").returncode, 1)
        self.assertEqual(self.invoke("plugin:window|show"), {"ok": None})
        self.assertEqual(self.invoke("plugin:window|set_focus"), {"ok": None})
        self.assertEqual(self.invoke("plugin:window|is_visible"), {"ok": True})
        self.client.main_window_id()

    def test_close_request_reaches_the_page_and_the_window_stays(self):
        self.client.execute("""
            window.__closes = 0;
            window.__zeva_ipc.listen("window://close-requested", () => { window.__closes += 1; });""")
        wait_for(lambda: self.client.execute("return window.__closes === 0"), 5, "the listener")
        time.sleep(0.3)
        request_close(self.client.env["DISPLAY"], self.client.main_window_id())
        wait_for(lambda: self.client.execute("return window.__closes") == 1, 10, "the close request")
        self.assertEqual(self.invoke("plugin:window|is_visible"), {"ok": True})

    def test_blocked_keys_and_context_menu_are_cancelled_only_with_exact_modifiers(self):
        self.client.execute("""
            window.__keys = [];
            window.addEventListener("keydown", (e) => window.__keys.push([e.key, e.defaultPrevented]));
            window.addEventListener("contextmenu", (e) => window.__keys.push(["contextmenu", e.defaultPrevented]));
        """)
        window = str(self.client.main_window_id())
        self.client.xdotool("windowfocus", "--sync", window)
        presses = [("ctrl+f", True), ("ctrl+p", True), ("F5", True), ("ctrl+shift+i", True), ("ctrl+r", True),
                   ("ctrl+alt+f", False), ("shift+F3", False), ("ctrl+shift+f", False), ("a", False)]
        for keys, _ in presses:
            self.client.xdotool("key", "--clearmodifiers", keys)
        self.client.xdotool("mousemove", "--window", window, "300", "300")
        self.client.xdotool("click", "3")
        wait_for(lambda: len([k for k in self.client.execute("return window.__keys")
                              if k[0] not in ("Control", "Shift", "Alt")]) >= len(presses) + 1, 10, "the presses")
        seen = [k for k in self.client.execute("return window.__keys") if k[0] not in ("Control", "Shift", "Alt")]
        self.assertEqual([cancelled for _, cancelled in seen], [c for _, c in presses] + [True], seen)

    def test_autostart_on_and_off(self):
        entry = os.path.join(self.client.env["XDG_CONFIG_HOME"], "autostart", "Zeva AI.desktop")
        self.assertEqual(self.invoke("plugin:autostart|is_enabled"), {"ok": False})
        self.assertEqual(self.invoke("plugin:autostart|enable"), {"ok": None})
        self.assertEqual(self.invoke("plugin:autostart|is_enabled"), {"ok": True})
        with open(entry) as f:
            text = f.read()
        self.assertIn(f'\nExec="{os.path.realpath(CLIENT)}"\n', text)
        self.assertEqual(self.invoke("plugin:autostart|disable"), {"ok": None})
        self.assertEqual(self.invoke("plugin:autostart|is_enabled"), {"ok": False})
        self.assertFalse(os.path.exists(entry))

    def test_second_launch_hands_over_and_ends_with_zero(self):
        self.client.execute("""
            window.__links = [];
            window.__zeva_ipc.listen("deep-link://new-url", (e) => window.__links.push(e.payload));""")
        time.sleep(0.3)
        cases = [
            (["ZEVA-AI-DESKTOP://login?token=AbC"], [["zeva-ai-desktop://login?token=AbC"]]),
            ([], []),
            (["zeva-ai-desktop://login?token=1", "--extra"], []),
            (["https://example.com/"], []),
            (["zeva-ai-desktop://login?token=a|b"], []),
            (["zeva-ai-desktop://second"], [["zeva-ai-desktop://second"]]),
        ]
        expected = []
        for args, links in cases:
            with self.subTest(args=args):
                launched = self.client.second_launch(*args)
                self.assertEqual(launched.returncode, 0, launched.stderr)
                expected += links
                time.sleep(0.5)
                self.assertEqual(self.client.execute("return window.__links"), expected)
        self.assertEqual(self.invoke("plugin:window|is_visible"), {"ok": True})

    def test_a_second_launch_hands_over_before_it_needs_a_display(self):
        self.client.execute("""
            window.__late = [];
            window.__zeva_ipc.listen("deep-link://new-url", (e) => window.__late.push(e.payload));""")
        time.sleep(0.3)
        launched = self.client.second_launch("zeva-ai-desktop://no-display", without_display=True)
        self.assertEqual(launched.returncode, 0, launched.stderr)
        wait_for(lambda: self.client.execute("return window.__late") == [["zeva-ai-desktop://no-display"]], 10,
                 "the link")

    def test_a_hidden_window_stays_hidden_on_a_second_launch(self):
        self.assertEqual(self.invoke("plugin:window|hide"), {"ok": None})
        try:
            self.assertEqual(self.client.second_launch().returncode, 0)
            time.sleep(0.5)
            self.assertEqual(self.invoke("plugin:window|is_visible"), {"ok": False})
        finally:
            self.invoke("plugin:window|show")


if __name__ == "__main__":
    unittest.main()
