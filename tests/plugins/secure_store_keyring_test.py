"""The protected record store against a real gnome-keyring on a private
session bus: every run of the store is a process of its own, as every start
of the client is."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Keyring, SessionBus, files_containing  # noqa: E402

TOOL = os.environ["SECURE_STORE_TOOL"]
TOKEN = "token-7c1f0a9e5b3d4e21"


class PrivateDesktop:
    """A home and a session bus, with or without a credential store."""

    def __init__(self, keyring):
        self.home = tempfile.mkdtemp(prefix="zeva-keyring-")
        self.bus = SessionBus(activation=False)
        self.env = {
            "PATH": os.environ["PATH"],
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
        }
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.start()
        self.keyring = Keyring(self.env).start() if keyring else None

    def run(self, *steps):
        done = subprocess.run([TOOL, *steps], env=self.env, capture_output=True, text=True, timeout=60)
        return done.stdout.splitlines()

    def close(self):
        if self.keyring:
            self.keyring.stop()
        self.bus.stop()
        shutil.rmtree(self.home, ignore_errors=True)


class WithKeyring(unittest.TestCase):
    def setUp(self):
        self.desktop = PrivateDesktop(keyring=True)

    def tearDown(self):
        self.desktop.close()

    def test_records_survive_a_restart_and_are_never_in_clear(self):
        self.assertEqual(self.desktop.run("init", f"insert:accessToken={TOKEN}", "insert:device=device-1"),
                         ["persistent", "done", "done"])
        self.assertEqual(self.desktop.run("init", "get:accessToken", "get:device"), ["persistent", TOKEN, "device-1"])
        self.assertEqual(files_containing(self.desktop.home, TOKEN), [])
        # The keyring's own file holds the items, sealed.
        self.assertTrue(os.path.exists(os.path.join(self.desktop.env["XDG_DATA_HOME"], "keyrings", "login.keyring")))

    def test_records_are_items_of_the_login_keyring_labelled_for_people(self):
        self.desktop.run("insert:accessToken=older", f"insert:accessToken={TOKEN}")
        found = subprocess.run(["secret-tool", "search", "--all", "application", "com.mervane.zevai.desktop",
                                "key", "accessToken"], env=self.desktop.env, capture_output=True, text=True,
                               timeout=20)
        listing = found.stdout + found.stderr
        self.assertEqual(listing.count("label = Zeva AI: accessToken"), 1, listing)
        self.assertIn(f"secret = {TOKEN}", listing)

    def test_delete_then_get_is_null_in_the_next_run(self):
        self.desktop.run("insert:device=device-1", "insert:accessToken=a")
        self.assertEqual(self.desktop.run("delete:device", "delete:device", "get:device"), ["done", "done", "(null)"])
        self.assertEqual(self.desktop.run("get:device", "get:accessToken"), ["(null)", "a"])

    def test_a_keyring_that_stays_locked_counts_as_none(self):
        self.desktop.run("insert:device=device-1")
        self.desktop.keyring.stop()
        self.desktop.keyring = Keyring(self.desktop.env, unlock=False).start()
        # Nobody can answer the unlock prompt here, so it is dismissed.
        self.assertEqual(self.desktop.run("init", "get:device", "insert:device=device-2", "get:device"),
                         ["memory", "(null)", "done", "device-2"])
        self.assertEqual(files_containing(self.desktop.home, "device-2"), [])

    def test_an_empty_key_is_refused(self):
        self.assertEqual(self.desktop.run("insert:=x", "get:"),
                         ["error: Invalid record key: the key is empty"] * 2)


class WithoutCredentialStore(unittest.TestCase):
    def setUp(self):
        self.desktop = PrivateDesktop(keyring=False)

    def tearDown(self):
        self.desktop.close()

    def test_records_live_in_memory_for_the_run_only(self):
        self.assertEqual(self.desktop.run("init", f"insert:accessToken={TOKEN}", "get:accessToken"),
                         ["memory", "done", TOKEN])
        self.assertEqual(self.desktop.run("get:accessToken"), ["(null)"])
        self.assertEqual(files_containing(self.desktop.home, TOKEN), [])


if __name__ == "__main__":
    unittest.main()
