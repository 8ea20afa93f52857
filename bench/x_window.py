"""When a window is shown, seen from outside the client.

`xdotool search --sync` looks again only every half second, which rounds
every start-up figure up to the next half second; this asks every 10 ms."""

import subprocess
import time


def wait_shown(env, name, timeout=60):
    """The monotonic time at which a visible window whose title matches name
    was first found, and its id."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                               capture_output=True, text=True, timeout=10)
        seen = time.monotonic()
        ids = found.stdout.split()
        if found.returncode == 0 and ids:
            return seen, ids[0]
        time.sleep(0.01)
    raise TimeoutError(f"no visible window named {name} within {timeout} s")
