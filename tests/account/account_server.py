#!/usr/bin/env python3
"""A stand-in for the account API, for the tests of the sign-in and sign-out.

Listens on 127.0.0.1 only, on three ports: "trusted" (a certificate for
127.0.0.1 signed by the test CA), "untrusted" (a certificate for 127.0.0.1
signed by a CA nobody trusts) and "wrong_name" (signed by the test CA, for
another host name). The ports are written to ports.json in the server's
folder once all three listen.

A request path is /<case>/<tag>/v2/api/account/login or .../logout. Every
request is recorded under its tag (method, path, header lines in the order
received, body, whether the "Signal" header signs the body); the case
"report" answers the record of the tag's earlier request as the `message` of
a refusal; the case "stall" answers as "ok" after 3 seconds; "silent-head" sends nothing
for 20 seconds; "silent-body" sends the head and a part of the body, then nothing
for 20 seconds. A sign-in whose signature does not match is refused with
"signature mismatch" whatever the case. The server ends itself after
--lifetime seconds.
"""

import argparse
import base64
import hashlib
import hmac
import json
import os
import socket
import ssl
import threading
import time

TOKENS = {"accessToken": "access-token-1", "refreshToken": "refresh-token-1", "expiresIn": 3600}
JSON = "application/json"

# case -> (HTTP status, Content-Type, body bytes)
LOGIN_REPLIES = {
    "ok": (200, JSON, {"status": 200, "message": None, "data": TOKENS, "extra": [1, 2]}),
    "ok-201": (201, JSON, {"status": 200, "data": TOKENS}),
    "data-null": (200, JSON, {"status": 200, "data": None}),
    "data-missing": (200, JSON, {"status": 200, "message": "fine"}),
    "refused": (200, JSON, {"status": 401, "message": "Wrong password", "data": TOKENS,
                            "errors": [{"parameter": "password", "message": "wrong"}]}),
    "refused-empty": (200, JSON, {"status": 401, "message": ""}),
    "refused-null": (200, JSON, {"status": 401, "message": None}),
    "refused-none": (200, JSON, {"status": 401}),
    "http-400": (400, JSON, {"status": 200, "message": "Bad request", "data": TOKENS}),
    "http-400-silent": (400, JSON, {"status": 200, "data": TOKENS}),
    "http-199-status": (200, JSON, {"status": 199, "data": TOKENS}),
    "html-502": (502, "text/html", b"<html><body>Bad Gateway</body></html>"),
    "trailing": (200, JSON, b'{"status": 200, "data": {"accessToken": "a", "refreshToken": "b"}} x'),
    "spaced": (200, JSON, b' \r\n\t{"status": 200, "data": {"accessToken": "a", "refreshToken": "b"}}\n '),
    "status-text": (200, JSON, {"status": "200", "data": TOKENS}),
    "status-missing": (200, JSON, {"data": TOKENS}),
    "no-refresh": (200, JSON, {"status": 200, "data": {"accessToken": "only"}}),
    "cp1252": (200, JSON + "; charset=windows-1252", b'{"status": 401, "message": "caf\xe9 \x80"}'),
    "latin1": (200, JSON + '; charset="ISO-8859-1"', b'{"status": 401, "message": "na\xefve"}'),
    "unknown-charset": (200, JSON + "; charset=x-nothing", '{"status": 401, "message": "café"}'.encode()),
    "bad-utf8": (200, JSON, b'{"status": 401, "message": "a\xffb"}'),
    "empty": (200, JSON, b""),
    "truncated-json": (200, JSON, b'{"status": 200, "data": {"accessToken": "tok-trunc-secret'),
}
LOGOUT_REPLIES = {
    "ok": (200, JSON, {"status": 200}),
    "http-500": (500, "text/plain", b"Internal Server Error"),
}


def body_bytes(body):
    if isinstance(body, bytes):
        return body
    return json.dumps(body).encode()


class Records:
    def __init__(self):
        self.lock = threading.Lock()
        self.by_tag = {}

    def put(self, tag, record):
        with self.lock:
            self.by_tag[tag] = record

    def get(self, tag):
        with self.lock:
            return self.by_tag.get(tag)


def read_request(conn):
    """(method, path, [[name, value]], body) or None."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk or len(data) > 1 << 20:
            return None
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method, path, _ = lines[0].split(" ", 2)
    headers = []
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.append([name, value.strip()])
    length = next((int(v) for n, v in headers if n.lower() == "content-length"), 0)
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        body += chunk
    return method, path, headers, body


def send_reply(conn, status, content_type, body, cut_after=None):
    head = "HTTP/1.1 %d Test\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (
        status, content_type, len(body) if cut_after is None else 1000)
    conn.sendall(head.encode() + (body if cut_after is None else body[:cut_after]))


def handle(conn, key, records):
    try:
        request = read_request(conn)
        if request is None:
            return
        method, path, headers, body = request
        parts = path.split("/")
        # ['', case, tag, 'v2', 'api', 'account', 'login']
        if len(parts) < 7:
            send_reply(conn, 404, "text/plain", b"no such path")
            return
        case, tag, action = parts[1], parts[2], parts[-1]
        signal = next((v for n, v in headers if n.lower() == "signal"), None)
        expected = base64.b64encode(hmac.new(key, body, hashlib.sha256).digest()).decode()
        signature_valid = signal == expected
        if case == "report":
            send_reply(conn, 200, JSON, body_bytes({"status": 409, "message": json.dumps(records.get(tag))}))
            return
        records.put(tag, {"method": method, "path": path, "headers": headers,
                          "body": body.decode("utf-8", "replace"), "signature_valid": signature_valid})
        if case == "close-before-head":
            return
        if case == "stall":
            time.sleep(3)
            case = "ok"
        if case == "silent-head":
            time.sleep(20)
            return
        if case == "silent-body":
            head = "HTTP/1.1 200 Test\r\nContent-Type: %s\r\nContent-Length: 1000\r\n\r\n" % JSON
            conn.sendall(head.encode() + b'{"status": 200')
            time.sleep(20)
            return
        if case == "close-mid-body":
            part = b'{"status": 200, "data": {"accessToken": "tok-cut-secret'
            send_reply(conn, 200, JSON, part, cut_after=len(part))
            return
        table = LOGIN_REPLIES if action == "login" else LOGOUT_REPLIES
        if case not in table:
            send_reply(conn, 404, "text/plain", b"no such case")
            return
        if action == "login" and not signature_valid:
            send_reply(conn, 200, JSON, body_bytes({"status": 401, "message": "signature mismatch"}))
            return
        status, content_type, reply = table[case]
        send_reply(conn, status, content_type, body_bytes(reply))
    except (OSError, ValueError):
        pass
    finally:
        conn.close()


def serve(listener, context, key, records):
    while True:
        raw, _ = listener.accept()
        raw.settimeout(30)

        def run(raw=raw):
            try:
                conn = context.wrap_socket(raw, server_side=True)
            except (OSError, ssl.SSLError):
                raw.close()
                return
            handle(conn, key, records)

        threading.Thread(target=run, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()
    records = Records()
    ports = {}
    for name, cert in (("trusted", "server"), ("untrusted", "rogue"), ("wrong_name", "wrong-name")):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(args.dir, cert + ".pem"), os.path.join(args.dir, cert + ".key"))
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(64)
        ports[name] = listener.getsockname()[1]
        threading.Thread(target=serve, args=(listener, context, args.key.encode(), records), daemon=True).start()
    with open(os.path.join(args.dir, "ports.json.part"), "w") as f:
        json.dump(ports, f)
    os.replace(os.path.join(args.dir, "ports.json.part"), os.path.join(args.dir, "ports.json"))
    threading.Event().wait(args.lifetime)


if __name__ == "__main__":
    main()
