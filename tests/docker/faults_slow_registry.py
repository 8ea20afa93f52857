"""A registry on 127.0.0.1 that serves one valid image under every name and
tag, and sends its layer slowly the first time it is asked for, so that an
engine pulling it can be stopped in the middle of the layer. Later requests
for the layer get it at once, so a pull after the fault completes.

    faults_slow_registry.py DIR [stall]

writes the port it listens on to DIR/port, and DIR/layer_started once the
slow sending of the layer has begun. With "stall" the first sending stops
after its head start and sends nothing more; DIR/layer_abandoned is written
once the puller has closed that connection."""
import gzip
import hashlib
import http.server
import io
import json
import os
import random
import select
import sys
import tarfile
import threading
import time

LAYER_BYTES = 2 * 1024 * 1024
# The slow first sending: a head start, then a small piece every pause, at
# most SLOW_SECONDS long (so a test that fails to stop the engine still ends).
HEAD_START = 256 * 1024
PIECE = 16 * 1024
PAUSE = 0.1
SLOW_SECONDS = 60


def layer_tar():
    content = random.Random(7).randbytes(LAYER_BYTES)
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        member = tarfile.TarInfo("payload")
        member.size = len(content)
        member.mtime = 0
        tar.addfile(member, io.BytesIO(content))
    return raw.getvalue()


def digest(data):
    return "sha256:" + hashlib.sha256(data).hexdigest()


UNCOMPRESSED = layer_tar()
LAYER = gzip.compress(UNCOMPRESSED, mtime=0)
CONFIG = json.dumps({
    "architecture": "amd64",
    "os": "linux",
    "config": {"Cmd": ["/payload"]},
    "rootfs": {"type": "layers", "diff_ids": [digest(UNCOMPRESSED)]},
}).encode()
MANIFEST_TYPE = "application/vnd.docker.distribution.manifest.v2+json"
MANIFEST = json.dumps({
    "schemaVersion": 2,
    "mediaType": MANIFEST_TYPE,
    "config": {
        "mediaType": "application/vnd.docker.container.image.v1+json",
        "size": len(CONFIG),
        "digest": digest(CONFIG),
    },
    "layers": [{
        "mediaType": "application/vnd.docker.image.rootfs.diff.tar.gzip",
        "size": len(LAYER),
        "digest": digest(LAYER),
    }],
}).encode()
BLOBS = {digest(CONFIG): CONFIG, digest(LAYER): LAYER}

state_lock = threading.Lock()
layer_served_slowly = False


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def head(self, status, length, content_type, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        self.send_header("Docker-Distribution-API-Version", "registry/2.0")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def serve(self, with_body):
        global layer_served_slowly
        if self.path == "/v2/":
            self.head(200, 2, "application/json")
            if with_body:
                self.wfile.write(b"{}")
            return
        if "/manifests/" in self.path:
            self.head(200, len(MANIFEST), MANIFEST_TYPE,
                      [("Docker-Content-Digest", digest(MANIFEST))])
            if with_body:
                self.wfile.write(MANIFEST)
            return
        blob = BLOBS.get(self.path.rsplit("/", 1)[-1])
        if blob is None:
            self.head(404, 0, "application/json")
            return
        self.head(200, len(blob), "application/octet-stream",
                  [("Docker-Content-Digest", digest(blob))])
        if not with_body:
            return
        slow = False
        if blob is LAYER:
            with state_lock:
                slow = not layer_served_slowly
                layer_served_slowly = True
        if not slow:
            self.wfile.write(blob)
            return
        self.wfile.write(blob[:HEAD_START])
        self.wfile.flush()
        open(os.path.join(self.server.folder, "layer_started"), "w").close()
        if self.server.stall:
            self.wait_for_close()
            return
        sent = HEAD_START
        ends = time.monotonic() + SLOW_SECONDS
        while sent < len(blob) and time.monotonic() < ends:
            time.sleep(PAUSE)
            self.wfile.write(blob[sent:sent + PIECE])
            self.wfile.flush()
            sent += PIECE
        self.wfile.write(blob[sent:])

    def wait_for_close(self):
        ends = time.monotonic() + SLOW_SECONDS
        while time.monotonic() < ends:
            readable, _, _ = select.select([self.connection], [], [], PAUSE)
            if readable and not self.connection.recv(4096):
                open(os.path.join(self.server.folder, "layer_abandoned"), "w").close()
                return

    def do_GET(self):
        try:
            self.serve(True)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_HEAD(self):
        self.serve(False)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    folder = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.folder = folder
    server.stall = len(sys.argv) > 2 and sys.argv[2] == "stall"
    with open(os.path.join(folder, "port.tmp"), "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    server.serve_forever()
