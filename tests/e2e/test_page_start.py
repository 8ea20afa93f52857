"""The page's start-up in the real client against localnet, with the
credential store of a gnome-keyring on the client's private session bus:
device registration, the member restored from a stored token, a refused
token, the remembered language and the close question."""

import subprocess
import unittest

from harness import Client, files_containing, wait_for
from localnet import Localnet
from signin_page import Page
from x11_close import request_close

SIGN_IN = "/login/qr"
JOB_PAGE = "/main/train-ai"


def window_id(client):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zeva AI - "],
                           env={"DISPLAY": f":{client.display.number}"}, capture_output=True, text=True,
                           timeout=10).stdout.split()
    return int(found[0])


class PageStart(unittest.TestCase):
    def setUp(self):
        self.net = Localnet(registry=False).start()
        self.client = Client(env=self.net.env, keyring=True)

    def tearDown(self):
        self.client.stop()
        self.net.stop()

    def path_is(self, path, timeout=30):
        wait_for(lambda: self.client.execute("return location.pathname") == path, timeout, f"the route {path}")

    def calls(self, path):
        # Preflights are the web view's own; the requests are the POSTs.
        return [r for r in self.net.requests(path=path) if r["method"] == "POST"]

    def in_clear(self, secret):
        # driver.log holds the test's own WebDriver traffic.
        return [p for p in files_containing(self.client.home, secret) if not p.endswith("driver.log")]

    def test_first_start_registers_once_and_a_stored_token_restores_the_member(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        self.assertEqual(len(self.calls("/v2/api/init/register-device")), 1)
        self.assertEqual(len(self.calls("/v2/api/init/app-config")), 1)
        self.assertEqual(self.calls("/v2/api/member/info"), [])
        device = c.invoke("plugin:secure-store|get", {"key": "device"})["ok"]
        self.assertTrue(device)

        token = self.net.issue_token()["accessToken"]
        self.assertEqual(c.invoke("plugin:secure-store|insert", {"key": "accessToken", "value": token}),
                         {"ok": None})
        c.restart()
        self.path_is(JOB_PAGE)
        self.assertEqual(len(self.calls("/v2/api/init/register-device")), 1, "registered once only")
        member = self.calls("/v2/api/member/info")
        self.assertEqual(len(member), 1)
        self.assertEqual([(r["status"], r["problems"], r["accountId"]) for r in member],
                         [(200, [], self.net.members[0]["accountId"])])
        wait_for(lambda: c.execute("return document.querySelector('nav img[alt=\"Demo Member\"]') !== null"), 10,
                 "the member's avatar")

        storage = c.execute("return JSON.stringify(Object.assign({}, localStorage))")
        for secret in (token, device):
            self.assertNotIn(secret, storage)
            self.assertEqual(self.in_clear(secret), [])

    def test_null_links_of_the_app_configuration_keep_a_stored_sign_in(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        self.net.change_app_config({"aboutUsWebviewUrl": {"tabAboutUs": None},
                                    "information": {"x": None, "youtube": None}})
        c.store_token(self.net.issue_token()["accessToken"])
        c.restart()
        self.path_is(JOB_PAGE)
        self.assertEqual([r["status"] for r in self.calls("/v2/api/init/app-config")], [200, 200])
        page = Page(c)
        page.wait_for("button[aria-label=profile]")
        config = page.state("app", "appConfig")["appConfig"]
        self.assertEqual(config["aboutUsWebviewUrl"], {})
        self.assertEqual(sorted(config["information"]), ["facebook", "telegramGlobalChannel"])
        # The icons of the absent links do nothing; the profile stays open.
        page.open_profile()
        for label in ("X", "YouTube"):
            page.click(f"[data-testid=profile-popup] button[aria-label={label}]")
        self.assertTrue(page.exists("[data-testid=profile-popup]"))
        self.assertEqual(c.execute("return location.pathname"), JOB_PAGE)

    def test_a_refused_token_leads_to_the_sign_in_page_and_is_forgotten(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        token = self.net.issue_token()["accessToken"]
        c.store_token(token)
        self.net.expire_token(token)
        c.restart()
        self.path_is(SIGN_IN)
        wait_for(lambda: c.invoke("plugin:secure-store|get", {"key": "accessToken"}) == {"ok": None}, 10,
                 "the token deleted")
        self.assertTrue(c.invoke("plugin:secure-store|get", {"key": "device"})["ok"], "the device stays")

    def test_the_language_survives_a_restart(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        self.assertEqual(c.execute("return localStorage.getItem('i18nextLng')"), "en-US")
        c.execute("localStorage.setItem('i18nextLng', 'de-DE')")
        c.restart()
        self.path_is(SIGN_IN)
        self.assertEqual(c.execute("return localStorage.getItem('i18nextLng')"), "de-DE")
        wait_for(lambda: "Willkommen" in c.execute("return document.body.innerText"), 10, "German texts")

    def test_the_close_question(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        visible = lambda: c.invoke("plugin:window|is_visible") == {"ok": True}  # noqa: E731
        wait_for(visible, 10, "the window")

        def ask():
            # The previous question fades out first: its text must not be
            # taken for the new one's.
            wait_for(lambda: not c.execute("return !!document.querySelector('[role=dialog]')"), 10,
                     "the previous question gone")
            request_close(f":{c.display.number}", window_id(c))
            wait_for(lambda: "Do you want to close the application completely or hide it to the system tray?"
                     in c.execute("return document.body.innerText"), 15, "the close question")

        ask()
        c.execute("document.querySelector('[data-answer=cancel]').click()")
        self.assertTrue(visible())
        ask()
        c.execute("document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))")
        wait_for(lambda: not c.execute("return !!document.querySelector('[role=dialog]')"), 10, "the dialog gone")
        self.assertTrue(visible())
        ask()
        c.execute("document.querySelector('[data-answer=hide]').click()")
        wait_for(lambda: not visible(), 10, "the window hidden")
        c.invoke("plugin:window|show")
        ask()
        try:
            c.execute("document.querySelector('[data-answer=close]').click()")
        except RuntimeError:
            pass  # the client may end before the click's answer
        wait_for(lambda: not c._client_pids(), 30, "the client to end")


if __name__ == "__main__":
    unittest.main()
