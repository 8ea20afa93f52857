#!/usr/bin/env python3
"""Whether the Docker engine at DOCKER_HOST answers, as the client will find
it, and if not, what failed and what helps, in the client's own terms:
permission denied on the engine's socket (the "docker" group), no engine at
the address (start one), anything else (the address cannot be reached).

engine_probe.py [--timeout SECONDS] [HOST]; HOST defaults to DOCKER_HOST,
else unix:///var/run/docker.sock. Exits 0 after printing "Docker engine:
HOST" when the engine answers its ping; else prints the advice, its first
line saying what failed, and exits 1.
"""
import argparse
import errno
import getpass
import os
import socket
import sys

ACCESS_DENIED = (errno.EACCES, errno.EPERM)
NO_ENGINE = (errno.ENOENT, errno.ECONNREFUSED)


def ping(path, timeout):
    """None when the engine at the socket `path` answers its ping, else the
    OSError or the text of what went wrong."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(timeout)
        try:
            s.connect(path)
            s.sendall(b"GET /_ping HTTP/1.1\r\nHost: docker\r\nConnection: close\r\n\r\n")
            head = b""
            while b"\r\n" not in head and len(head) < 4096:
                piece = s.recv(4096)
                if not piece:
                    break
                head += piece
        except socket.timeout:
            return f"no answer within {timeout:g} s"
        except OSError as e:
            return e
    status = head.split(b"\r\n", 1)[0].decode("latin-1")
    if status.split(" ")[1:2] == ["200"]:
        return None
    return f"it answered {status!r}" if status else "it closed the connection without an answer"


def advice(host, timeout):
    """None when the engine answers, else the lines that say why not."""
    if not host.startswith("unix://"):
        return [
            f"The Docker engine at {host} cannot be reached: Unsupported Docker host {host}: "
            "only unix:// addresses work here.",
            "Point DOCKER_HOST at the engine's unix:// socket.",
        ]
    path = host[len("unix://") :]
    failed = ping(path, timeout)
    if failed is None:
        return None
    if isinstance(failed, OSError) and failed.errno in ACCESS_DENIED:
        return [
            f"Permission denied on the Docker engine at {path}: add this user to the "
            '"docker" group, then sign out and sign in again:',
            f"  sudo usermod -aG docker {getpass.getuser()}",
        ]
    if isinstance(failed, OSError) and failed.errno in NO_ENGINE:
        return [
            f"No Docker engine at {path}: {os.strerror(failed.errno)}.",
            "Start it, for example with:",
            "  sudo systemctl start docker",
            "or as root:",
            "  dockerd --bridge=none --iptables=false &",
            "or point DOCKER_HOST at a running engine.",
        ]
    detail = os.strerror(failed.errno) if isinstance(failed, OSError) and failed.errno else str(failed)
    return [f"The Docker engine at {path} cannot be reached: {detail}."]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--timeout", type=float, default=2.0, help="seconds to wait for the answer")
    parser.add_argument("host", nargs="?", default=os.environ.get("DOCKER_HOST") or "unix:///var/run/docker.sock")
    args = parser.parse_args()
    lines = advice(args.host, args.timeout)
    if lines is None:
        print(f"Docker engine: {args.host}")
        return 0
    print("\n".join(lines))
    return 1


if __name__ == "__main__":
    sys.exit(main())
