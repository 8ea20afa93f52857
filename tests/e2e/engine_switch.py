"""A unix-socket relay in front of the test engine that a test can switch
off and on: while off, every new connection is closed at once (the engine
looks stopped to a ping), and connections already made (a running job's
output stream) go on.

    with EngineSwitch("/path/of/engine.sock") as switch:
        env["DOCKER_HOST"] = switch.address
        switch.off(); ...; switch.on()
"""

import os
import socket
import tempfile
import threading


class EngineSwitch:
    def __init__(self, engine_socket):
        self.engine_socket = engine_socket
        self.dir = tempfile.mkdtemp(prefix="engine-switch-")
        self.path = os.path.join(self.dir, "docker.sock")
        self.address = "unix://" + self.path
        self.is_on = True
        self.refused = 0
        self.listener = None

    def start(self):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(64)
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def off(self):
        self.is_on = False

    def on(self):
        self.is_on = True

    def stop(self):
        if self.listener:
            self.listener.close()
            self.listener = None
        try:
            os.unlink(self.path)
            os.rmdir(self.dir)
        except OSError:
            pass

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def _accept(self):
        while self.listener:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            if not self.is_on:
                self.refused += 1
                client.close()
                continue
            engine = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                engine.connect(self.engine_socket)
            except OSError:
                client.close()
                continue
            for a, b in ((client, engine), (engine, client)):
                threading.Thread(target=self._pipe, args=(a, b), daemon=True).start()

    @staticmethod
    def _pipe(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()
