"""Sign-in, profile, sign-out and self-update in the real client against
localnet: QR code answered on the login socket, account sign-in by e-mail and
by phone through the native client, login links handed over by a second
launch, the profile's switch and sign-out, and an update found, downloaded
and installed (at once with an empty job queue, held while a job waits).

The client keeps its token in a gnome-keyring on its private session bus."""

import json
import os
import shutil
import time
import unittest

import harness
from harness import RecordingClient, wait_for
from localnet import NO_PROXY, Localnet
from signin_page import Page, build_marker_package, second_launch


def sample_job(job_id):
    return {"id": job_id, "orderId": "0123456789abcdef01234567", "reward": 1.5,
            "dockerConfig": {"image": "127.0.0.1:1/jobs/echo:1"}, "payload": "{}", "title": "Echo",
            "icon": "", "estimateTime": {"from": 1, "to": 3},
            "specs": {"wifi": True, "cpu": 1, "gpu": 0, "memory": 1, "downloadSize": 1, "chipManufacturer": "any"}}


def authorised_with(requests, token):
    return [r for r in requests if ["Authorization", f"Bearer {token}"] in r["headers"]
            or ["authorization", f"Bearer {token}"] in r["headers"]]


# Notes in the page every change of the update dialog's title and progress.
WATCH_UPDATE = """
const notes = arguments[0];
let seq = 0;
let last = null;
const waiting = [];
const note = () => {
  const t = document.querySelector("[data-testid=update-title]");
  const b = document.querySelector("[role=progressbar][aria-valuenow]");
  const now = [t && t.textContent, b && b.getAttribute("aria-valuenow")];
  if (last && last[0] === now[0] && last[1] === now[1]) return;
  last = now;
  seq += 1;
  waiting.push(JSON.stringify([seq, ...now]));
};
// Every 50 ms what changed goes to localnet in one synchronous request: the
// notes are in before the page goes on, so none is lost when the install
// replaces the process (it comes a second after the last state), and the
// page is not held up at each change of the progress bar.
setInterval(() => {
  for (const text of waiting.splice(0)) {
    const request = new XMLHttpRequest();
    request.open("POST", notes, false);
    try {
      request.send(text);
    } catch {
      // localnet sends no CORS headers: the request went out, its answer is refused.
    }
  }
}, 50);
new MutationObserver(note).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
note();
"""


class SignIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = Localnet(registry=False).start()
        # An install replaces the executable, so the client runs from a copy.
        cls.app_dir = os.path.join(cls.net.dir, "app")
        os.makedirs(cls.app_dir)
        cls.original_client = harness.CLIENT
        harness.CLIENT = os.path.join(cls.app_dir, "ZEVA_AI")
        shutil.copy2(cls.original_client, harness.CLIENT)
        cls.marker = os.path.join(cls.net.dir, "restarted")
        env = {**cls.net.env, **NO_PROXY, "ZEVA_E2E_UPDATE_MARKER": cls.marker}
        cls.client = RecordingClient(env=env, keyring=True).start()
        cls.page = Page(cls.client)
        cls.page.wait_login_page()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        harness.CLIENT = cls.original_client
        cls.net.stop()

    def setUp(self):
        self.page.ensure_signed_out()
        self.assertIsNone(self.page.stored("accessToken"))

    @property
    def demo(self):
        return self.net.members[0]

    def test_qr_code_answered_on_the_login_socket_signs_in(self):
        p = self.page
        p.wait_qr_code()
        [socket] = wait_for(lambda: self.net.sockets("login"), 10, "the login socket")
        code = self.net.qr_codes()[-1]["code"]
        scanned = self.net.scan_qr(member=self.demo["accountId"], code=code)
        self.assertEqual(scanned["deliveredTo"], [socket["id"]])
        p.wait_job_page()
        self.assertEqual(p.stored("accessToken"), scanned["accessToken"])
        self.assertEqual(p.state("app", "accessToken")["accessToken"], scanned["accessToken"])
        # Leaving the sign-in page closes its login socket.
        wait_for(lambda: not self.net.sockets("login"), 10, "the login socket to close")

    def test_account_sign_in_by_email_and_by_phone(self):
        p = self.page
        for kind in ("email", "phone"):
            with self.subTest(kind=kind):
                p.ensure_signed_out()
                since = self.net.requests()[-1]["seq"] if self.net.requests() else 0
                p.sign_in_with(kind, self.demo[kind], self.demo["password"])
                p.wait_job_page()
                [login] = self.net.requests(path="/v2/api/account/login", service="account", since=since)
                self.assertEqual((login["status"], login["problems"]), (200, []))
                body = json.loads(login["body"])
                self.assertEqual(list(body), ["password", "lang", "timeRequest", "request_id", kind])
                self.assertEqual((body[kind], body["lang"]), (self.demo[kind], "en-US"))
                token = p.stored("accessToken")
                self.assertTrue(token)
                self.assertTrue(authorised_with(self.net.requests(path="/v2/api/member/info", since=since), token))

    def test_a_member_without_details_signs_in_and_stays_signed_in_across_a_restart(self):
        p = self.page
        demo = self.demo
        try:
            for details, way in (("absent", "account"), ("null", "qr")):
                with self.subTest(details=details, way=way):
                    p.ensure_signed_out()
                    self.net.set_member_details(demo["accountId"], details)
                    if way == "account":
                        p.sign_in_with("email", demo["email"], demo["password"])
                    else:
                        p.wait_qr_code()
                        self.net.scan_qr(member=demo["accountId"], code=self.net.qr_codes()[-1]["code"])
                    p.wait_path("/main/train-ai", 30)
                    p.wait_for("[data-testid=computer-info]")
                    # No details: the member is the member, and the default
                    # picture leads to a profile without name and contact,
                    # where the member signs out.
                    self.assertEqual(p.js("return document.querySelector('button[aria-label=profile] img')"
                                          ".getAttribute('src')"), "/assets/default-avatar-CcgEy0_5.png")
                    self.assertEqual(p.state("app", "memberInfo")["memberInfo"], {"accountId": demo["accountId"]})
                    token = p.stored("accessToken")
                    self.assertTrue(token)
                    if way == "account":
                        self.client.restart()
                        p.wait_path("/main/train-ai", 30)
                        self.assertEqual(p.stored("accessToken"), token)
                        self.assertEqual(p.state("app", "memberInfo")["memberInfo"],
                                         {"accountId": demo["accountId"]})
                    p.open_profile()
                    self.assertFalse(p.exists("[data-testid=profile-name]"))
                    self.assertFalse(p.exists("[data-testid=profile-contact]"))
                    p.close_profile()
                    p.sign_out()
        finally:
            self.net.set_member_details(demo["accountId"], "object")
            p.ensure_signed_out()

    def test_a_wrong_password_shows_the_services_message(self):
        p = self.page
        p.sign_in_with("email", self.demo["email"], "not-the-password")
        wait_for(lambda: "Incorrect email, phone number or password" in p.notices(), 20, "the notice")
        self.assertEqual(p.path(), "/login/qr")
        self.assertEqual(self.page.js("return document.querySelector('input[name=identifier]').value"),
                         self.demo["email"])
        self.assertIsNone(p.stored("accessToken"))

    def test_a_login_link_asks_first_on_the_sign_in_page_and_does_nothing_on_the_job_page(self):
        p = self.page
        second = self.net.members[1]
        declined = self.net.issue_token(member=second["accountId"])["accessToken"]
        launched = second_launch(harness.CLIENT, self.client.env,
                                 f"zeva-ai-desktop://login/callback?token={declined}")
        self.assertEqual(launched.returncode, 0, launched.stderr)
        p.wait_for("[data-testid=login-link-question]")
        self.assertEqual(p.text("[data-testid=login-link-name]"), second["fullName"])
        self.assertEqual(p.text("[data-testid=login-link-email]"), second["email"])
        self.assertIsNone(p.stored("accessToken"))
        self.assertIsNone(p.state("app", "memberInfo")["memberInfo"])
        p.click("[data-answer=cancel]")
        p.wait_gone("[data-testid=login-link-question]")
        self.assertEqual(p.path(), "/login/qr")
        self.assertIsNone(p.stored("accessToken"))
        self.assertIsNone(p.state("app", "accessToken")["accessToken"])

        accepted = self.net.issue_token(member=second["accountId"])["accessToken"]
        second_launch(harness.CLIENT, self.client.env, f"zeva-ai-desktop://login/callback?token={accepted}")
        p.click("[data-testid=login-link-question] [data-answer=confirm]")
        p.wait_job_page()
        self.assertEqual(p.stored("accessToken"), accepted)
        self.assertEqual(p.state("app", "memberInfo")["memberInfo"]["accountId"], second["accountId"])

        ignored = self.net.issue_token(member=self.demo["accountId"])["accessToken"]
        second_launch(harness.CLIENT, self.client.env, f"zeva-ai-desktop://login/callback?token={ignored}")
        time.sleep(1.5)
        self.assertFalse(p.exists("[data-testid=login-link-question]"))
        self.assertEqual(p.path(), "/main/train-ai")
        self.assertEqual(p.stored("accessToken"), accepted)
        self.assertEqual(authorised_with(self.net.requests(), ignored), [])

    def test_sign_out_forgets_the_member_and_the_waiting_jobs(self):
        p = self.page
        p.sign_in_with("email", self.demo["email"], self.demo["password"])
        p.wait_job_page()
        device = p.stored("device")
        p.put_jobs([sample_job("job-a"), sample_job("job-b")])
        p.open_profile()
        self.assertEqual(p.text("[data-testid=profile-name]"), self.demo["fullName"])
        self.assertEqual(p.text("[data-testid=profile-contact]"), self.demo["email"])
        self.assertEqual(p.text("[data-testid=profile-version]"), "Version 0.2.2")
        p.click("[data-testid=profile-logout]")
        p.click("[data-answer=cancel]")
        time.sleep(0.5)
        self.assertEqual(p.path(), "/main/train-ai")
        p.click("[data-testid=profile-logout]")
        p.click("[data-answer=confirm]")
        p.wait_login_page()
        self.assertIsNone(p.stored("accessToken"))
        self.assertEqual(p.stored("device"), device)
        self.assertEqual(p.state("jobs", "pendingJobs"), {"pendingJobs": []})
        self.assertTrue(self.net.requests(path="/v2/api/account/logout", service="account"))

    def test_autostart_switch_follows_the_shell(self):
        p = self.page
        entry = os.path.join(self.client.env["XDG_CONFIG_HOME"], "autostart", "Zeva AI.desktop")
        p.sign_in_with("phone", self.demo["phone"], self.demo["password"])
        p.wait_job_page()
        p.open_profile()
        switch = "[data-testid=profile-autostart] [role=switch]"
        self.assertEqual(p.js("return document.querySelector(arguments[0]).getAttribute('aria-checked')", switch),
                         "false")
        for on in (True, False):
            p.click(switch)
            wait_for(lambda: p.js("return document.querySelector(arguments[0]).getAttribute('aria-checked')",
                                  switch) == ("true" if on else "false"), 10, "the switch")
            self.assertEqual(os.path.exists(entry), on)
            self.assertEqual(self.client.invoke("plugin:autostart|is_enabled"), {"ok": on})
        p.close_profile()

    def forced_check_offers(self, version):
        p = self.page
        p.open_profile()
        p.click("[data-testid=profile-check-update]")
        wait_for(lambda: p.text("[data-testid=update-title]") == f"New version available {version}", 20,
                 "the update dialog")

    def update_now_and_watch(self):
        """Presses "Update now" and answers the titles and progress seen. The
        page notes each change to localnet as it happens, so a state shorter
        than a round trip of the test's session (the install's pause on a busy
        machine) is seen too, even when the install replaces the process
        right after it."""
        p = self.page
        start = len(self.net.notes())
        p.js(WATCH_UPDATE, self.net.control_url + "/notes")
        p.click("[data-testid=update-now]")

        def seen():
            noted = sorted(json.loads(n) for n in self.net.notes()[start:])
            return [[title, value] for _, title, value in noted]

        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            states = seen()
            if (states and states[-1][0] is None) or os.path.exists(self.marker):
                break
            time.sleep(0.05)
        # Notes sent in the last second before the restart may reach localnet
        # well after it: read them once none came for 2 s (10 s at most).
        count, settled = len(self.net.notes()), time.monotonic() + 10
        while time.monotonic() < settled:
            time.sleep(2)
            now = len(self.net.notes())
            if now == count:
                break
            count = now
        return seen()

    def restart_from_original(self):
        wait_for(lambda: os.path.exists(self.marker), 30, "the restart into the new version")
        with open(self.marker) as f:
            arguments = f.read().split("\n")
        os.unlink(self.marker)
        # The new version may still be running: put the client back beside
        # it and rename over it, as the installer does.
        shutil.copy2(self.original_client, harness.CLIENT + ".back")
        os.replace(harness.CLIENT + ".back", harness.CLIENT)
        self.client.restart()
        return arguments

    def test_update_installs_at_once_with_an_empty_queue_and_waits_for_a_queued_job(self):
        p = self.page
        package = build_marker_package(self.net.dir)
        self.net.publish_update("0.2.3", package=package, notes="\nFaster sign-in.\nFixes.\n")
        p.sign_in_with("email", self.demo["email"], self.demo["password"])
        p.wait_job_page()

        # An empty queue: downloaded with progress, installed, restarted.
        self.forced_check_offers("0.2.3")
        self.assertEqual(p.text("[data-testid=update-notes]"), "Faster sign-in.\nFixes.")
        seen = self.update_now_and_watch()
        self.assertIn(["Update in progress...", "100"], seen, seen)
        arguments = self.restart_from_original()
        self.assertEqual(arguments[0], harness.CLIENT)
        with open(harness.CLIENT, "rb") as f, open(package, "rb") as g:
            self.assertNotEqual(f.read(), g.read())

        # A queued job holds the install; emptying the queue lets it go on.
        p.wait_job_page()
        p.put_jobs([sample_job("job-running")])
        self.forced_check_offers("0.2.3")
        self.update_now_and_watch()
        p.wait_for("[data-testid=pending-update-banner]")
        p.wait_gone("[data-testid=update-title]")
        self.assertEqual(p.state("app", "hasPendingUpdateInstall")["hasPendingUpdateInstall"]["version"], "0.2.3")
        time.sleep(1.5)
        self.assertFalse(os.path.exists(self.marker))
        with open(harness.CLIENT, "rb") as f, open(self.original_client, "rb") as g:
            self.assertEqual(f.read(), g.read())
        # A check that finds the waiting version says so instead of offering it.
        p.open_profile()
        p.click("[data-testid=profile-check-update]")
        wait_for(lambda: "You already have a pending update install" in p.js(
            "return [...document.querySelectorAll('[role=dialog]')].map((d) => d.textContent).join(' ')"), 20,
                 "the pending notice")
        p.click("[data-answer=close]")
        p.clear_jobs()
        self.restart_from_original()
        self.net.publish_update("0.2.2")


if __name__ == "__main__":
    unittest.main()
