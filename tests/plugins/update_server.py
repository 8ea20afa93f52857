#!/usr/bin/env python3
"""HTTPS server on 127.0.0.1 for the updater tests.

Serves the files of a folder. "/broken/<name>" announces the whole file but
sends only half of it and closes. Writes the chosen port to a file.
Usage: update_server.py FOLDER CERT KEY PORT_FILE
"""
import http.server
import os
import ssl
import sys

folder, cert, key, port_file = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        broken = self.path.startswith("/broken/")
        name = self.path[len("/broken/"):] if broken else self.path.lstrip("/")
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        data = open(path, "rb").read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[: len(data) // 2] if broken else data)
        if broken:
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
