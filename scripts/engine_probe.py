#!/usr/bin/env python3
"""Whether the Docker engine at DOCKER_HOST answers, as the client will find
it, and if not, what failed and what helps, in the client's own terms:
permission denied on the engine's socket (by what the socket and the
folders on the way to it allow: join the socket's group, only its owner may
use it, or a folder on the way that this user may not enter), no engine at
the address (start one), anything else (the address cannot be reached).

engine_probe.py [--timeout SECONDS] [HOST]; HOST defaults to DOCKER_HOST,
else unix:///var/run/docker.sock. Exits 0 after printing "Docker engine:
HOST" when the engine answers its ping; else prints the advice, its first
line saying what failed, and exits 1.
"""
import argparse
import errno
import getpass
import grp
import os
import pathlib
import pwd
import socket
import stat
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


def mode_allows(facts, uid, groups, bit):
    """Whether the mode of the file of os.stat `facts` grants the access of
    `bit` (4 read, 2 write, 1 search) to the user `uid` in `groups`, as the
    kernel reads it without an access control list: the owner's bits for its
    owner, else the group's for a member, else the others'. Root may do all."""
    if uid == 0:
        return True
    if uid == facts.st_uid:
        return bool(facts.st_mode & (bit << 6))
    if facts.st_gid in groups:
        return bool(facts.st_mode & (bit << 3))
    return bool(facts.st_mode & bit)


def name_of(lookup, number, field):
    try:
        return getattr(lookup(number), field)
    except KeyError:
        return str(number)


def denial(path):
    """Why the socket at `path` refuses this user, by what it and the folders
    on the way to it allow, as the client finds it: ("folder", the first
    folder from the root that this user may not enter), ("group", the
    socket's group, when that group may write to it and this user is not its
    owner), ("owner", its owner, when neither its group nor others may
    write), else ("other", None): the modes let this user in."""
    uid, groups = os.geteuid(), {os.getegid(), *os.getgroups()}
    for folder in reversed(pathlib.PurePosixPath(os.getcwd(), path).parents):
        try:
            facts = os.stat(folder)
        except OSError:
            return ("other", None)
        if not mode_allows(facts, uid, groups, 1):
            return ("folder", str(folder))
    try:
        facts = os.stat(path)
    except OSError:
        return ("other", None)
    group_writes, others_write = facts.st_mode & stat.S_IWGRP, facts.st_mode & stat.S_IWOTH
    if mode_allows(facts, uid, groups, 2):
        return ("other", None)
    if group_writes and uid != facts.st_uid:
        return ("group", name_of(grp.getgrgid, facts.st_gid, "gr_name"))
    if not group_writes and not others_write:
        return ("owner", name_of(pwd.getpwuid, facts.st_uid, "pw_name"))
    return ("other", None)


def access_advice(path):
    """What helps where the socket at `path` refused this user."""
    kind, name = denial(path)
    denied = f"Permission denied on the Docker engine at {path}: "
    if kind == "group":
        return [
            f'{denied}add this user to the "{name}" group, then sign out and sign in again:',
            f"  sudo usermod -aG {name} {getpass.getuser()}",
        ]
    if kind == "owner":
        return [
            f'{denied}its socket lets in only its owner "{name}"; use the engine as that user, '
            "or point DOCKER_HOST at an engine this user may use."
        ]
    if kind == "folder":
        return [
            f"{denied}this user may not enter the folder {name} on the way to it; point DOCKER_HOST "
            "at an engine this user may reach."
        ]
    return [
        f"{denied}the modes of its socket and of the folders on the way let this user in, so "
        "something else refuses it (an access control list or a security module)."
    ]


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
        return access_advice(path)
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
