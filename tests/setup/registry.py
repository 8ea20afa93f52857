"""A package registry of one package on 127.0.0.1, for the Node.js check's test.

registry.py TARBALL NAME VERSION PORT_FILE: serves the package's document at
/NAME and TARBALL at /NAME/-/NAME-VERSION.tgz, with the integrity npm checks
it against; writes the port it listens on to PORT_FILE.
"""

import base64
import hashlib
import http.server
import json
import os
import sys

tarball_path, name, version, port_file = sys.argv[1:]
with open(tarball_path, "rb") as f:
    tarball = f.read()
tarball_route = f"/{name}/-/{name}-{version}.tgz"


class Registry(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == f"/{name}":
            body = json.dumps(document(self.server.server_port)).encode()
            kind = "application/json"
        elif self.path == tarball_route:
            body = tarball
            kind = "application/octet-stream"
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_):
        pass


def document(port):
    integrity = "sha512-" + base64.b64encode(hashlib.sha512(tarball).digest()).decode()
    return {
        "name": name,
        "dist-tags": {"latest": version},
        "versions": {
            version: {
                "name": name,
                "version": version,
                "bin": {"node": "bin/node"},
                "dist": {
                    "tarball": f"http://127.0.0.1:{port}{tarball_route}",
                    "integrity": integrity,
                    "shasum": hashlib.sha1(tarball).hexdigest(),
                },
            }
        },
    }


server = http.server.HTTPServer(("127.0.0.1", 0), Registry)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_port))
os.replace(port_file + ".part", port_file)
server.serve_forever()
