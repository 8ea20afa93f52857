"""Fatal start-up failures: the exact message on standard error, exit status
101, and the failure reported to the crash-report service."""

import http.server
import os
import tempfile
import threading
import unittest

from harness import CLIENT, run_to_end


class Collector(http.server.BaseHTTPRequestHandler):
    received = []

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        Collector.received.append((self.path, self.headers.get("X-Sentry-Auth", ""), body.decode()))
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b"{}")

    def log_message(self, *args):
        pass


def run_client(env):
    home = tempfile.mkdtemp(prefix="zeva-start-")
    full = {"PATH": os.environ["PATH"], "HOME": home, "XDG_RUNTIME_DIR": home, "NO_AT_BRIDGE": "1"}
    full.update(env)
    return run_to_end([CLIENT], full)


class StartupFailures(unittest.TestCase):
    def test_unreadable_report_address_stops_before_anything_else(self):
        done = run_client({"REPORT_DSN": "not an address", "DISPLAY": ":9999"})
        self.assertEqual(done.returncode, 101)
        self.assertTrue(done.stderr.startswith("invalid report-service address: "), done.stderr)

    def test_no_display_is_fatal_and_reported(self):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Collector)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            dsn = f"http://publickey123@127.0.0.1:{server.server_address[1]}/42"
            done = run_client({"REPORT_DSN": dsn, "DISPLAY": ":9999"})
        finally:
            server.shutdown()
        self.assertEqual(done.returncode, 101)
        self.assertIn("error while running application: cannot open the display\n", done.stderr)
        self.assertEqual(len(Collector.received), 1)
        path, auth, body = Collector.received[0]
        self.assertEqual(path, "/api/42/envelope/")
        self.assertIn("sentry_key=publickey123", auth)
        self.assertIn("error while running application: cannot open the display", body)
        self.assertIn('"release":"zeva-ai@0.2.2"', body.replace(" ", ""))


if __name__ == "__main__":
    unittest.main()
