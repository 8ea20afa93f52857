"""The run command's engine probe (scripts/engine_probe.py) over real sockets,
run as a user who is not root: root passes every file mode."""
import grp
import os
import pathlib
import pwd
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

PROBE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "engine_probe.py"


def probe_as_unprivileged_user(probe, host):
    """The probe's exit status and output, run as nobody when this is root
    (by the system's interpreter: this one may lie in root's home, as may the
    checkout, so `probe` is a copy that every user may read)."""
    python, as_user = sys.executable, {}
    if os.geteuid() == 0:
        python = shutil.which("python3", path="/usr/bin:/bin") or python
        as_user = {"user": "nobody", "group": pwd.getpwnam("nobody").pw_gid, "extra_groups": []}
    done = subprocess.run(
        [python, str(probe), "--timeout", "0.3", host],
        capture_output=True,
        text=True,
        timeout=30,
        env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "USER": "someone", "LOGNAME": "someone"},
        **as_user,
    )
    return done.returncode, done.stdout


def listening(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(str(path))
    s.listen(8)
    return s


def answer_pings(server, status_line):
    """Answers each connection to `server` with `status_line` and closes it."""

    def serve():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            with conn:
                conn.recv(4096)
                conn.sendall(status_line.encode() + b"\r\nContent-Length: 2\r\n\r\nOK")

    threading.Thread(target=serve, daemon=True).start()


class EngineProbe(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="zeva-probe-"))
        self.root.chmod(0o755)
        self.probe = self.root / "engine_probe.py"
        shutil.copy(PROBE, self.probe)
        self.probe.chmod(0o644)
        self.sockets = []

    def tearDown(self):
        for s in self.sockets:
            s.close()
        for entry in self.root.iterdir():
            entry.chmod(stat.S_IRWXU)
        shutil.rmtree(self.root)

    def keep(self, s):
        self.sockets.append(s)
        return s

    def test_each_failure_is_told_for_what_it_is(self):
        absent = self.root / "absent.sock"

        unheard = self.root / "unheard.sock"
        listening(unheard).close()
        unheard.chmod(0o777)

        locked = self.root / "locked.sock"
        self.keep(listening(locked))
        locked.chmod(0)

        shut = self.root / "shut"
        shut.mkdir()
        behind = shut / "engine.sock"
        self.keep(listening(behind))
        behind.chmod(0o777)
        shut.chmod(0)

        # Owned by another user or group: only root can hand a file over, so
        # these rows need a test run as root (whose probe is then nobody).
        as_root = os.geteuid() == 0

        grouped = self.root / "grouped.sock"
        self.keep(listening(grouped))
        grouped.chmod(0o660)

        owned = self.root / "owned.sock"
        self.keep(listening(owned))
        owned.chmod(0o600)

        # A rootless engine under another user's runtime folder.
        runtime = self.root / "run" / "user" / "1"
        runtime.mkdir(parents=True)
        rootless = runtime / "docker.sock"
        self.keep(listening(rootless))
        rootless.chmod(0o777)
        runtime.chmod(0o700)
        if as_root:
            os.chown(grouped, 0, grp.getgrnam("daemon").gr_gid)
            os.chown(owned, pwd.getpwnam("daemon").pw_uid, 0)
            os.chown(runtime, pwd.getpwnam("daemon").pw_uid, pwd.getpwnam("daemon").pw_gid)

        silent = self.root / "silent.sock"
        self.keep(listening(silent))
        silent.chmod(0o777)

        failing = self.root / "failing.sock"
        answer_pings(self.keep(listening(failing)), "HTTP/1.1 500 Internal Server Error")
        failing.chmod(0o777)

        engine = self.root / "engine.sock"
        answer_pings(self.keep(listening(engine)), "HTTP/1.1 200 OK")
        engine.chmod(0o777)

        def denied_to_group(path, group):
            return [
                f'Permission denied on the Docker engine at {path}: add this user to the "{group}" '
                "group, then sign out and sign in again:",
                f"  sudo usermod -aG {group} someone",
            ]

        def denied_by_owner(path, owner):
            return [
                f'Permission denied on the Docker engine at {path}: its socket lets in only its owner "{owner}"; '
                "use the engine as that user, or point DOCKER_HOST at an engine this user may use."
            ]

        def denied_by_folder(path, folder):
            return [
                f"Permission denied on the Docker engine at {path}: this user may not enter the folder {folder} "
                "on the way to it; point DOCKER_HOST at an engine this user may reach."
            ]

        # The owner of the files this test makes: root, or the user it runs as.
        maker = pwd.getpwuid(os.geteuid()).pw_name

        def no_engine(path, why):
            return [
                f"No Docker engine at {path}: {why}.",
                "Start it, for example with:",
                "  sudo systemctl start docker",
                "or as root:",
                "  dockerd --bridge=none --iptables=false &",
                "or point DOCKER_HOST at a running engine.",
            ]

        tcp = "tcp://127.0.0.1:2375"
        rows = [
            ("no socket at the path", absent, 1, no_engine(absent, "No such file or directory")),
            ("a socket nobody listens on", unheard, 1, no_engine(unheard, "Connection refused")),
            ("a socket that lets nobody in", locked, 1, denied_by_owner(locked, maker)),
            ("a socket in a folder this user may not enter", behind, 1, denied_by_folder(behind, shut)),
            ("a socket that lets its group in", grouped, 1, denied_to_group(grouped, "daemon"), True),
            ("a socket that lets in its owner alone", owned, 1, denied_by_owner(owned, "daemon"), True),
            (
                "a socket every user may use in another user's folder of mode 0700",
                rootless,
                1,
                denied_by_folder(rootless, runtime),
                True,
            ),
            (
                "a socket that never answers",
                silent,
                1,
                [f"The Docker engine at {silent} cannot be reached: no answer within 0.3 s."],
            ),
            (
                "an engine that fails its ping",
                failing,
                1,
                [
                    f"The Docker engine at {failing} cannot be reached: it answered "
                    "'HTTP/1.1 500 Internal Server Error'."
                ],
            ),
            (
                "a tcp address",
                tcp,
                1,
                [
                    f"The Docker engine at {tcp} cannot be reached: Unsupported Docker host {tcp}: "
                    "only unix:// addresses work here.",
                    "Point DOCKER_HOST at the engine's unix:// socket.",
                ],
            ),
            ("an engine that answers", engine, 0, [f"Docker engine: unix://{engine}"]),
        ]
        for what, address, status, lines, *needs_root in rows:
            if needs_root and not as_root:
                continue
            host = address if isinstance(address, str) else f"unix://{address}"
            with self.subTest(what):
                self.assertEqual(probe_as_unprivileged_user(self.probe, host), (status, "\n".join(lines) + "\n"))


if __name__ == "__main__":
    unittest.main()
