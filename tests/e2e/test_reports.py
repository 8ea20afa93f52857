"""The page's crash reports and analytics in the real client against
localnet's collectors: the render failure, the page-load trace without trace
headers on any request, the member as the reports' user, the heartbeat (with
a shortened period) also while the window is hidden, the analytics tag in a
sandboxed frame of its own that cannot reach the bridge, and no secret in
anything that leaves."""

import json
import time
import unittest

from harness import Client, wait_for
from localnet import Localnet
from reports_support import RENDER_FAILURE, assert_no_secrets, hits, report_events, report_items, wait_for_event

SIGN_IN = "/login/qr"
JOB_PAGE = "/main/train-ai"
HEARTBEAT_MS = 1000


class PageReports(unittest.TestCase):
    def setUp(self):
        self.net = Localnet(registry=False).start()
        env = dict(self.net.env, TEST_HEARTBEAT_MS=str(HEARTBEAT_MS))
        self.client = Client(env=env, keyring=True)

    def tearDown(self):
        self.client.stop()
        self.net.stop()

    def path_is(self, path, timeout=30):
        wait_for(lambda: self.client.execute("return location.pathname") == path, timeout, f"the route {path}")

    def secrets(self, token=None):
        device = self.client.invoke("plugin:secure-store|get", {"key": "device"}).get("ok")
        self.assertTrue(device)
        passwords = [m["password"] for m in self.net.members]
        return [device, token, *passwords, self.net.env["APP_SOCKET_PASSWORD"], self.net.env["JOB_LOG_SOCKET_PASSWORD"]]

    def start_signed_in(self):
        """Starts the client on the sign-in page, stores a member's token and
        starts it again, signed in as a returning member: the client and the token."""
        c = self.client.start()
        self.path_is(SIGN_IN)
        token = self.net.issue_token()["accessToken"]
        c.store_token(token)
        c.restart()
        self.path_is(JOB_PAGE)
        return c, token

    def test_a_render_failure_gives_its_report_and_the_error_screen(self):
        c, token = self.start_signed_in()
        member = self.net.members[0]

        self.assertTrue(c.execute(RENDER_FAILURE, "A render failure for the test"))
        wait_for(lambda: "Oops! Something went wrong..." in c.execute("return document.body.innerText"), 10,
                 "the error screen")
        self.assertIn("A render failure for the test", c.execute("return document.body.innerText"))
        [event] = wait_for_event(self.net, lambda e: e.get("tags", {}).get("component") == "AppErrorBoundary",
                                 "the render failure report")
        self.assertEqual(event["level"], "error")
        self.assertEqual(event["exception"]["values"][-1]["value"], "A render failure for the test")
        self.assertEqual(event["tags"]["environment"], "production")
        self.assertEqual(event["environment"], "PRODUCTION")
        self.assertNotIn("release", event)
        self.assertIn("app://localhost/assets/", event["extra"]["componentStack"])
        context = event["extra"]["additionalContext"]
        self.assertEqual(context["currentPath"], JOB_PAGE)
        self.assertRegex(context["timestamp"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        crumbs = [(b.get("category"), b.get("message"), b.get("level")) for b in event.get("breadcrumbs", [])]
        self.assertIn(("ui", "ErrorBoundary triggered", "error"), crumbs)
        self.assertEqual([b for b in event.get("breadcrumbs", []) if b.get("category") == "console"
                          and b.get("level") != "error"], [])
        self.assertEqual(event["user"]["id"], member["accountId"])
        self.assertEqual(event["user"]["email"], member["email"])
        self.assertTrue(all(r["keyValid"] for r in self.net.reports()))
        assert_no_secrets(self, self.net, self.secrets(token))

    def test_the_page_load_is_traced_and_no_request_carries_trace_headers(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        wait_for(lambda: report_items(self.net, "span") or report_items(self.net, "transaction"), 30,
                 "the page-load trace")
        # Every start-up request is a span of it, also one that began before
        # the crash-report client started after the first paint.
        for path in ("/v2/api/init/register-device", "/v2/api/init/app-config"):
            wait_for(lambda: any(url.endswith(path) for url in traced_requests(self.net)), 30, f"the span of {path}")
        requests = self.net.requests(service="network") + self.net.requests(service="account")
        self.assertTrue(requests)
        for r in requests:
            names = {name.lower() for name, _ in r["headers"]}
            self.assertFalse(names & {"sentry-trace", "baggage", "traceparent"}, r["path"])
        assert_no_secrets(self, self.net, self.secrets())

    def test_heartbeats_arrive_before_sign_in_and_while_the_window_is_hidden(self):
        c = self.client.start()
        self.path_is(SIGN_IN)
        wait_for(lambda: len(hits(self.net, "Heartbeat")) >= 2, 20, "two heartbeats")
        [view] = wait_for_page_view(self.net)
        self.assertNotIn("uid", view["params"], "nobody is signed in")
        self.assertTrue(view["params"].get("cid"), "the device's identity")
        for beat in hits(self.net, "Heartbeat"):
            self.assertEqual(beat["tid"], self.net.env["ANALYTICS_MEASUREMENT_ID"])
            self.assertEqual(beat["params"]["ep.event_category"], "User Engagement")
            self.assertEqual(beat["params"]["ep.event_label"], "User Is Still Active")

        self.assertEqual(c.invoke("plugin:window|hide", {"label": "main"}), {"ok": None})
        wait_for(lambda: c.invoke("plugin:window|is_visible") == {"ok": False}, 10, "the window hidden")
        before = len(hits(self.net, "Heartbeat"))
        hidden_at = time.monotonic()
        wait_for(lambda: len(hits(self.net, "Heartbeat")) >= before + 3, 20, "heartbeats while hidden")
        self.assertEqual(c.invoke("plugin:window|is_visible"), {"ok": False})
        # Three periods, give or take the web view's timer slack.
        self.assertLess(time.monotonic() - hidden_at, 3 * HEARTBEAT_MS / 1000 + 10)
        self.assertEqual(len(hits(self.net, "page_view")), 1, "the page sends no other page views")
        assert_no_secrets(self, self.net, self.secrets())

    def test_the_analytics_tag_runs_in_a_frame_of_its_own_that_cannot_reach_the_bridge(self):
        c, token = self.start_signed_in()
        wait_for_page_view(self.net)
        wait_for(lambda: hits(self.net, "Heartbeat"), 20, "a heartbeat")
        tag = self.net.env["ANALYTICS_SCRIPT_URL"]
        # The page starts analytics once its start-up has ended.
        wait_for(lambda: c.execute("return !!document.querySelector('iframe')"), 30, "the analytics frame")

        top = c.execute("""
            return {
              scripts: Array.from(document.scripts, (s) => s.src),
              tagLoaded: performance.getEntriesByType("resource").some((e) => e.name.startsWith(arguments[0])),
              gtag: typeof window.gtag, dataLayer: typeof window.dataLayer,
              frames: Array.from(document.querySelectorAll("iframe"), (f) => [f.getAttribute("src"), f.getAttribute("sandbox")]),
            };""", tag)
        self.assertTrue(top["scripts"])
        self.assertTrue(all(src == "" or src.startswith("app://localhost/") for src in top["scripts"]), top)
        self.assertEqual([top["tagLoaded"], top["gtag"], top["dataLayer"]], [False, "undefined", "undefined"])
        self.assertEqual(top["frames"], [["/reports/analytics-frame.html", "allow-scripts"]])
        policies = c.execute_async("""
            const done = arguments[arguments.length - 1];
            Promise.all(["/", "/reports/analytics-frame.html"].map((path) =>
                fetch(path).then((r) => r.headers.get("content-security-policy")))).then(done, (e) => done(String(e)));""")
        page_policy, frame_policy = policies
        self.assertIn("script-src 'self';", page_policy)
        self.assertNotIn("/gtag/js", page_policy)
        self.assertIn("frame-ancestors 'none'", page_policy)
        tag_source = tag.split("?")[0]
        self.assertIn(f"script-src app://localhost {tag_source};", frame_policy)
        self.assertIn("default-src 'none'", frame_policy)

        # What a script where the tag runs can reach: its own opaque origin,
        # no bridge, no settings, nothing of the page, no storage; the native
        # message handler answers every call with a refusal.
        with c.in_frame("iframe[sandbox]"):
            probe = c.execute_async("""
                const done = arguments[arguments.length - 1];
                const out = {
                  origin: self.origin,
                  tag: typeof window.gtag === "function" && Array.from(document.scripts).some((s) => s.src.startsWith(arguments[0])),
                  bridge: typeof window.__zeva_ipc, settings: typeof window.__zeva_settings,
                };
                const attempt = (name, f) => { try { out[name] = String(f()); } catch (e) { out[name] = "refused"; } };
                attempt("parentBridge", () => parent.__zeva_ipc);
                attempt("parentDocument", () => parent.document.title);
                attempt("storage", () => localStorage.length);
                attempt("cookie", () => document.cookie);
                const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zeva_ipc;
                out.handler = !!handler;
                const calls = [
                  ["plugin:secure-store|get", { key: "accessToken" }],
                  ["plugin:secure-store|get", { key: "device" }],
                  ["generate_signature", { serviceType: "ZEVA_AI", data: "x" }],
                  ["generate_signature", { serviceType: "ACCOUNT", data: "x" }],
                  ["docker_run_container", { image: "busybox", name: "mervane-frame" }],
                  ["docker_remove_image", { image: "busybox" }],
                  ["plugin:autostart|enable", {}],
                ];
                const tokens = [undefined, "", "0".repeat(32)];
                const sent = [];
                for (const [cmd, args] of calls) {
                  for (const token of tokens) {
                    const message = JSON.stringify({ token, cmd, args });
                    sent.push(handler ? handler.postMessage(message).then((r) => String(r), (e) => "rejected: " + e)
                                      : Promise.resolve("no handler"));
                  }
                }
                fetch("app://localhost/").then(() => "read", () => "refused").then((page) => {
                  out.pageFetch = page;
                  return Promise.all(sent);
                }).then((replies) => { out.replies = replies; done(JSON.stringify(out)); });""", tag)
        probe = json.loads(probe)
        self.assertTrue(probe["tag"], "the tag runs in the frame")
        self.assertEqual(probe["origin"], "null")
        for key in ("bridge", "settings"):
            self.assertEqual(probe[key], "undefined", key)
        self.assertIn(probe["cookie"], ("refused", ""))
        for key in ("parentBridge", "parentDocument", "storage", "pageFetch"):
            self.assertEqual(probe[key], "refused", key)
        self.assertEqual(len(probe["replies"]), 21)
        for reply in probe["replies"]:
            self.assertTrue(reply == "no handler" or "accepted only from the application's own page" in reply, reply)
        # None of those calls had an effect.
        self.assertEqual(c.invoke("plugin:autostart|is_enabled"), {"ok": False})
        self.assertEqual(c.invoke("plugin:secure-store|get", {"key": "accessToken"}), {"ok": token})
        assert_no_secrets(self, self.net, self.secrets(token))


def traced_requests(net):
    """The addresses of the request spans that reached the collector."""
    spans = [s for r in report_items(net, "span") for s in r.get("items", [])]
    return [s["attributes"].get("url.full", {}).get("value", "") for s in spans
            if s.get("attributes", {}).get("sentry.op", {}).get("value") == "http.client"]


def wait_for_page_view(net):
    wait_for(lambda: hits(net, "page_view"), 20, "the configuration's page view")
    return hits(net, "page_view")


if __name__ == "__main__":
    unittest.main()
