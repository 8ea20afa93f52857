"""Starts localnet (the local stand-in of the network, the account API, the
registry, the update service and the collectors) for a test, and drives it
through its control API.

    with Localnet() as net:
        client = Client(env=net.env).start()
        net.send_order(kind="inline")
        ...

Everything listens on 127.0.0.1 only; the work folder is a new temporary
folder, removed by stop().
"""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LOCALNET = os.path.join(ROOT, "localnet", "bin", "localnet")


# The client's environment beside localnet's: no proxy, so its requests to
# 127.0.0.1 go straight to localnet.
NO_PROXY = {"https_proxy": "", "HTTPS_PROXY": "", "http_proxy": "", "HTTP_PROXY": "",
            "all_proxy": "", "ALL_PROXY": "", "no_proxy": "127.0.0.1"}


class LocalnetError(Exception):
    """A control call answered with an error; .status and .body hold it."""

    def __init__(self, status, body):
        super().__init__(f"localnet answered {status}: {body}")
        self.status = status
        self.body = body


class Localnet:
    """One running localnet.

    After start(): .info (everything localnet wrote to its info file),
    .env (the environment the client must be started with: a dict of
    NAME -> value), .url (the network API, http://127.0.0.1:PORT),
    .control_url (.url + "/__localnet"), .settings (the shared secrets),
    .members (the demo members with their passwords), .registry
    ("127.0.0.1:PORT"), .dir (the work folder).
    """

    def __init__(self, args=None, env=None, registry=True):
        self.args = list(args or [])
        if not registry:
            self.args.append("--no-registry")
        self.extra_env = env or {}
        self.process = None
        self.process_status = None
        self.dir = None
        self.info = None

    def start(self, timeout=90):
        self.dir = tempfile.mkdtemp(prefix="localnet-e2e-")
        info_file = os.path.join(self.dir, "info.json")
        self.log = open(os.path.join(self.dir, "localnet.log"), "w")
        env = dict(os.environ)
        env.update(self.extra_env)
        self.process = subprocess.Popen(
            [LOCALNET, "--dir", os.path.join(self.dir, "work"), "--info-file", info_file, "--quiet", "--exit-with-parent", *self.args],
            stdout=self.log, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        deadline = time.monotonic() + timeout
        while not os.path.exists(info_file):
            if self.process.poll() is not None:
                log = self.read_log()
                self.stop()
                raise RuntimeError(f"localnet ended with {self.process_status}: {log}")
            if time.monotonic() > deadline:
                log = self.read_log()
                self.stop()
                raise TimeoutError(f"localnet did not start in time: {log}")
            time.sleep(0.05)
        with open(info_file) as f:
            self.info = json.load(f)
        return self

    def read_log(self):
        try:
            with open(os.path.join(self.dir, "localnet.log")) as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        if self.process:
            self.process_status = self.process.poll()
            if self.process.poll() is None:
                self.process.send_signal(signal.SIGTERM)
                try:
                    self.process.wait(20)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait(10)
            # Its own process group: whatever it started and left goes too.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        self.process = None
        if self.dir:
            self.log.close()
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # Addresses and settings.
    @property
    def env(self):
        return dict(self.info["env"])

    @property
    def url(self):
        return self.info["urls"]["http"]

    @property
    def control_url(self):
        return self.info["urls"]["control"]

    @property
    def settings(self):
        return dict(self.info["settings"])

    @property
    def members(self):
        return list(self.info["members"])

    @property
    def registry(self):
        return self.info["urls"]["registry"]

    def model(self, model_id):
        """The model entry of .info: id, name, dockerName, listed, pushed, olderTags."""
        return next(m for m in self.info["models"] if m["id"] == model_id)

    # The control API.
    def control(self, method, path, body=None, query=None, raw=False, timeout=30):
        url = self.control_url + path
        if query:
            url += "?" + urllib.parse.urlencode(query)
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(url, data=data, method=method,
                                         headers={"Content-Type": "application/json"} if data else {})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                content = answer.read()
        except urllib.error.HTTPError as error:
            text = error.read().decode("utf-8", "replace")
            try:
                text = json.loads(text)
            except ValueError:
                pass
            raise LocalnetError(error.code, text) from None
        return content if raw else json.loads(content or b"null")

    def reset(self, disconnect_sockets=False):
        return self.control("POST", "/reset", {"disconnectSockets": disconnect_sockets})

    def set_fault(self, target, **spec):
        """target: a network API path ("/v2/api/member/info"), "account:login",
        "account:logout", "update:manifest", "update:package", "report",
        "analytics", "socket:job", "socket:login", "registry:blob",
        "registry:manifest". spec: status, detail, message, delayMs, hold
        (the answer waits for clear_faults), hang, drop, malformed,
        refuseAuth, dropSocket, malformedOrder, duplicateOrder, blob404,
        dropMidBlob, readBytesPerSecond, stallAfterBytes (the request's body
        read slowly, or no further than that), times."""
        return self.control("PUT", "/faults", {"target": target, **spec})

    def clear_faults(self, target=None):
        return self.control("DELETE", "/faults", query={"target": target} if target else None)

    def faults(self):
        """The switches still set: one used up its `times` is gone."""
        return self.control("GET", "/faults")

    def send_order(self, **order):
        """On the job socket. kind ("inline", "file", "fail", "unended",
        "interleaved"), model (id),
        reward, steps, stepMs, id, image, device, socketId, onlyRegistered,
        asText, raw. Answers {"order": JobOrder or None, "deliveredTo": [ids]}."""
        return self.control("POST", "/orders", order)

    def queue_job(self, **job):
        """For the start-job poll; same keys as send_order (kind, model,
        reward, steps, stepMs, id, image). Answers {"order": JobOrder}."""
        return self.control("POST", "/jobs", job)["order"]

    def jobs(self):
        return self.control("GET", "/jobs")

    def send_socket_error(self, message, socket_id=None):
        return self.control("POST", "/socket-error", {"message": message, "socketId": socket_id})

    def scan_qr(self, member=None, code=None):
        """Answers {"accessToken", "deliveredTo", "code"}."""
        body = {}
        if member is not None:
            body["member"] = member
        if code is not None:
            body["code"] = code
        return self.control("POST", "/qr/scan", body)

    def qr_codes(self):
        return self.control("GET", "/qr")

    def requests(self, path=None, service=None, since=0):
        query = {"since": since}
        if path:
            query["path"] = path
        if service:
            query["service"] = service
        return self.control("GET", "/requests", query=query)

    def sockets(self, kind=None):
        return self.control("GET", "/sockets", query={"kind": kind} if kind else None)

    def disconnect_sockets(self, kind="job"):
        """Closes every connection of the job (or login) socket at once."""
        return self.control("POST", "/sockets/disconnect", {"kind": kind})["disconnected"]

    def socket_events(self, socket=None, event=None, since=0):
        query = {"since": since}
        if socket:
            query["socket"] = socket
        if event:
            query["event"] = event
        return self.control("GET", "/socket-events", query=query)

    def registers(self, since=0):
        return self.control("GET", "/registers", query={"since": since})

    def uploads(self):
        return self.control("GET", "/uploads")

    def upload_bytes(self, name):
        return self.control("GET", "/uploads/" + urllib.parse.quote(name), raw=True)

    def completions(self):
        return self.control("GET", "/completions")

    def reports(self, since=0):
        return self.control("GET", "/reports", query={"since": since})

    def events(self, since=0):
        return self.control("GET", "/events", query={"since": since})

    def devices(self):
        return self.control("GET", "/devices")

    def notes(self):
        """What pages under test posted to /notes, oldest first."""
        return self.control("GET", "/notes")

    def balance(self, member=None):
        who = member or self.members[0]["accountId"]
        return self.control("GET", f"/members/{urllib.parse.quote(who)}/balance")["balance"]

    def set_balance(self, member, balance):
        return self.control("POST", f"/members/{urllib.parse.quote(member)}/balance", {"balance": balance})

    def set_history(self, member, count=None, days=14, unreadable=0):
        """Gives the member a reward history of `count` jobs (None: the demo's
        one to five a day) over the last `days` days, its newest `unreadable`
        entries sent unreadable."""
        body = {"days": days, "unreadable": unreadable}
        if count is not None:
            body["count"] = count
        return self.control("POST", f"/members/{urllib.parse.quote(member)}/history", body)

    def set_member_details(self, member, details):
        """How member-info carries the member's details: "object", "absent"
        (no memberInfo key) or "null"."""
        return self.control("POST", f"/members/{urllib.parse.quote(member)}/details", {"details": details})

    def change_app_config(self, changes):
        """Lays `changes` over the app configuration (None values are sent as
        null); answers the configuration app-config now sends."""
        return self.control("POST", "/app-config", changes)

    def clear_app_config_changes(self):
        return self.control("DELETE", "/app-config")

    def issue_token(self, member=None, ttl_ms=None):
        """Answers {"accessToken", "refreshToken", "accountId", "expiresAt"}."""
        body = {}
        if member is not None:
            body["member"] = member
        if ttl_ms is not None:
            body["ttlMs"] = ttl_ms
        return self.control("POST", "/tokens", body)

    def expire_token(self, token):
        return self.control("POST", "/tokens/expire", {"token": token})

    def set_model_listed(self, model_id, listed):
        return self.control("POST", f"/models/{urllib.parse.quote(model_id)}", {"listed": listed})

    def publish_update(self, version, package=None, notes=None, signed_with="key"):
        """package: a file path (an ELF executable) or None; signed_with:
        "key" (the key of UPDATE_PUBKEY) or "other" (an untrusted key)."""
        body = {"version": version, "package": package, "signedWith": signed_with}
        if notes is not None:
            body["notes"] = notes
        return self.control("POST", "/update", body)
