"""Request signature, sign-in and sign-out through the real client, against
the local HTTPS stand-in of the account API (its CA trusted through the
EXTRA_CA_FILE setting, never by turning verification off)."""

import hashlib
import hmac
import json
import os
import signal
import socket
import threading
import time
import unittest

from harness import Client, wait_for

SERVER_DIR = os.environ.get("ZEVA_ACCOUNT_SERVER_DIR", "")
ACCOUNT_KEY = os.environ.get("ZEVA_ACCOUNT_TEST_KEY", "")
ZEVA_KEY = "e2e-zeva-ai-production-signing-key-000000000000000"


class Account(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # CTest starts the server (fixture account_server) and names its folder.
        with open(os.path.join(SERVER_DIR, "ports.json")) as f:
            port = json.load(f)["trusted"]
        cls.client = Client(env={
            "ACCOUNT_BASE_URL": f"https://127.0.0.1:{port}/ok/e2e",
            "EXTRA_CA_FILE": os.path.join(SERVER_DIR, "ca.pem"),
            "SIGNING_KEY_ACCOUNT_PRODUCTION": ACCOUNT_KEY,
            "SIGNING_KEY_ZEVA_AI_PRODUCTION": ZEVA_KEY,
            "CLIENT_IDENTIFIER": "0123456789abcdef01",
            "https_proxy": "", "HTTPS_PROXY": "", "all_proxy": "", "ALL_PROXY": "",
        }).start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()

    def test_sign_in_answers_the_tokens_in_key_order(self):
        body = json.dumps({"email": "user@example.invalid", "password": "secret"})
        answer = self.client.invoke("login_with_account", {"jsonData": body})
        self.assertEqual(json.dumps(answer), json.dumps(
            {"ok": {"accessToken": "access-token-1", "refreshToken": "refresh-token-1"}}))

    def test_sign_out_answers_null(self):
        self.assertEqual(self.client.invoke("logout_account"), {"ok": None})

    def test_signature_of_the_page_requests(self):
        data = '{"a":"\u00e9"}'
        expected = hmac.new(ZEVA_KEY.encode(), data.encode(), hashlib.sha256).hexdigest()
        self.assertEqual(self.client.invoke("generate_signature", {"serviceType": "ZEVA_AI", "data": data}),
                         {"ok": expected})

    def test_signature_rejections(self):
        self.assertEqual(self.client.invoke("generate_signature", {"serviceType": "OTHER", "data": ""}),
                         {"err": "Invalid service type", "kind": "string"})
        self.assertEqual(self.client.invoke("generate_signature", {"serviceType": "ZEVA_AI"}), {
            "err": "invalid args `data` for command `generate_signature`: "
                   "command generate_signature missing required key data", "kind": "string"})
        script = """
            const done = arguments[arguments.length - 1];
            window.__zeva_ipc.invoke("generate_signature", new Uint8Array([1, 2])).then(
                (v) => done({ ok: v }), (e) => done({ err: e }));
        """
        self.assertEqual(self.client.execute_async(script), {
            "err": "invalid args `serviceType` for command `generate_signature`: command generate_signature "
                   "expected a value for key serviceType but the IPC call used a bytes payload"})


class MuteServer:
    """Takes TCP connections on 127.0.0.1 and never answers: a sign-in to it
    stalls in its TLS handshake."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


class QuitDuringASignIn(unittest.TestCase):
    """A sign-in stalled in its TLS handshake holds no quit: the client is
    gone within 2 seconds."""

    def quit_during_a_sign_in(self, quit):
        mute = MuteServer()
        try:
            with Client(env={
                "ACCOUNT_BASE_URL": f"https://127.0.0.1:{mute.port}/stall",
                "SIGNING_KEY_ACCOUNT_PRODUCTION": ACCOUNT_KEY or "e2e-account-key",
                "CLIENT_IDENTIFIER": "0123456789abcdef01",
                "https_proxy": "", "HTTPS_PROXY": "", "all_proxy": "", "ALL_PROXY": "",
            }) as client:
                client.execute("""window.__zeva_ipc.invoke("login_with_account", { jsonData: arguments[0] })
                                    .catch(() => {}); return true;""", json.dumps({"email": "a@b.invalid"}))
                wait_for(lambda: mute.held, 30, "the sign-in's connection")
                time.sleep(0.3)  # well inside the handshake
                ended, log = client.quit_and_read_log(quit, 2)
                self.assertTrue(ended, "the client did not end within 2 seconds")
                self.assertNotIn("AddressSanitizer", log)
                self.assertNotIn("terminate called", log)
        finally:
            mute.close()

    def test_the_page_exit_call(self):
        self.quit_during_a_sign_in(lambda client, pid: client.execute(
            "setTimeout(() => window.__zeva_ipc.invoke('plugin:process|exit', { code: 0 }), 300); return true;"))

    def test_a_stop_signal(self):
        self.quit_during_a_sign_in(lambda client, pid: os.kill(pid, signal.SIGTERM))


if __name__ == "__main__":
    unittest.main()
