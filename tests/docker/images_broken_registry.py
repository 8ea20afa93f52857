"""A registry on 127.0.0.1 that serves a manifest for every name and tag but
none of the blobs it names, so a pull fails after it has begun."""
import hashlib
import http.server
import json
import sys

CONFIG = b'{"architecture":"amd64","os":"linux","rootfs":{"type":"layers","diff_ids":[]}}'
LAYER_DIGEST = "sha256:" + hashlib.sha256(b"missing layer").hexdigest()
MANIFEST = json.dumps({
    "schemaVersion": 2,
    "mediaType": "application/vnd.docker.distribution.manifest.v2+json",
    "config": {
        "mediaType": "application/vnd.docker.container.image.v1+json",
        "size": len(CONFIG),
        "digest": "sha256:" + hashlib.sha256(CONFIG).hexdigest(),
    },
    "layers": [{
        "mediaType": "application/vnd.docker.image.rootfs.diff.tar.gzip",
        "size": 1024,
        "digest": LAYER_DIGEST,
    }],
}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body, content_type, with_body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Docker-Distribution-API-Version", "registry/2.0")
        if content_type == MANIFEST_TYPE:
            self.send_header("Docker-Content-Digest", "sha256:" + hashlib.sha256(body).hexdigest())
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def serve(self, with_body):
        if self.path == "/v2/":
            self.answer(200, b"{}", "application/json", with_body)
        elif "/manifests/" in self.path:
            self.answer(200, MANIFEST, MANIFEST_TYPE, with_body)
        else:
            error = json.dumps({"errors": [{"code": "BLOB_UNKNOWN", "message": "blob unknown to registry"}]})
            self.answer(404, error.encode(), "application/json", with_body)

    def do_GET(self):
        self.serve(True)

    def do_HEAD(self):
        self.serve(False)

    def log_message(self, *args):
        pass


MANIFEST_TYPE = "application/vnd.docker.distribution.manifest.v2+json"

if __name__ == "__main__":
    http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
