"""Writes a PNG of every screen and dialog of the real client into
build/screens/: python3 screens.py [output folder].

The client runs under a private Xvfb against localnet. The frame's own
screens are taken here; every tests/e2e/screens_<area>.py adds those of its
area through capture(session, shoot).
"""

import glob
import importlib
import os
import subprocess
import sys
import time

from PIL import ImageGrab

from harness import BUILD_DIR, Client, wait_for
from localnet import Localnet
from x11_close import request_close

WINDOW_NAME = "^Zeva AI - "


class Session:
    """What a screens module gets: the running client and localnet."""

    def __init__(self, client, localnet):
        self.client = client
        self.localnet = localnet


def window_box(client):
    display = {"DISPLAY": f":{client.display.number}"}
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME], env=display,
                           capture_output=True, text=True, timeout=10).stdout.split()
    if not found:
        raise RuntimeError("the main window is not visible")
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]], env=display,
                              capture_output=True, text=True, timeout=10).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    return (x, y, x + w, y + h)


# Answers once the page has drawn two frames and no style transition runs
# (a dialog that opens starts its fade one frame after it mounts), or after
# 8 s; endless animations (spinners, the radar) do not count.
SETTLED = """
    const done = arguments[arguments.length - 1];
    const start = performance.now();
    const moving = () => document.getAnimations().some((a) => a instanceof CSSTransition && a.playState === "running");
    const check = () => requestAnimationFrame(() => requestAnimationFrame(() => {
        if (!moving() || performance.now() - start > 8000) done(true);
        else setTimeout(check, 50);
    }));
    document.fonts.ready.then(check);
"""


def make_shooter(client, folder, written):
    def shoot(name, settle=1.2):
        # Lets fades and fonts finish before the picture is taken; on a busy
        # machine the page may draw a dialog's first frame late.
        time.sleep(settle)
        client.execute_async(SETTLED, timeout=15)
        image = ImageGrab.grab(xdisplay=f":{client.display.number}").crop(window_box(client))
        path = os.path.join(folder, f"{name}.png")
        image.save(path)
        written.append(path)
    return shoot


def main_window_id(client):
    display = {"DISPLAY": f":{client.display.number}"}
    return int(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME], env=display,
                              capture_output=True, text=True, timeout=10).stdout.split()[0])


def frame_screens(session, shoot):
    client = session.client
    wait_for(lambda: client.execute("return location.pathname") == "/login/qr"
             and client.execute("return !!document.querySelector('[data-testid=login-card]')"), 30, "the sign-in screen")
    shoot("sign-in")
    request_close(f":{client.display.number}", main_window_id(client))
    wait_for(lambda: client.execute("return !!document.querySelector('[data-answer=cancel]')"), 10,
             "the close question")
    shoot("close-question")
    client.execute("document.querySelector('[data-answer=cancel]').click()")


# Areas whose screens leave something on the page that would cover the next
# area's: the sign-in area's update screens end with a notice that stays a
# while over every page, so they come last.
LAST_AREAS = ["screens_signin"]


def area_modules(folder):
    names = sorted(os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(folder, "screens_*.py")))
    return [n for n in names if n not in LAST_AREAS] + [n for n in LAST_AREAS if n in names]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(BUILD_DIR, "screens")
    os.makedirs(folder, exist_ok=True)
    written = []
    localnet = Localnet().start()
    client = Client(env=localnet.env, keyring=True)
    try:
        client.start()
        session = Session(client, localnet)
        shoot = make_shooter(client, folder, written)
        frame_screens(session, shoot)
        for name in area_modules(os.path.dirname(os.path.abspath(__file__))):
            importlib.import_module(name).capture(session, shoot)
    finally:
        client.stop()
        localnet.stop()
    for path in written:
        print(path)


if __name__ == "__main__":
    main()
