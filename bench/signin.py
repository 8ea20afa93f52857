"""Sign-in screen and sign-in times, read off the screen as painted.

The client runs without an automation session in a private Xvfb against one
localnet, a fresh home each run (the first run is cold). The screen is
grabbed in a tight loop and a few known pixels tell what is painted:

- start -> sign-in screen: from spawning the process to the sign-in card's
  corner tab painted;
- toggle -> QR code: from clicking the corner tab to a QR code from localnet
  painted with no layer over it (so start -> QR code is the sum, plus the
  moment the bench needs to click);
- submit -> job page: from clicking "Login" with a valid e-mail and password
  to the job page's menu column and balance card painted. localnet's own
  part (the sign-in and member requests, as logged by localnet) is reported
  beside it.

A fresh profile shows the first-install tour's welcome over the job page
after the first sign-in. The first run signs in once to have it shown (its
submit figure is left out when the welcome covers the page); every later run
starts from a fresh home that holds only the web view's stored values of the
first (so the tour counts as shown) and its caches, as a returning member's
does (so the media framework does not scan its plug-ins again), without its
credentials.

Environment: SIGNIN_RUNS (default 6). Run with /usr/bin/python3 (needs PIL).
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import datetime

from PIL import ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from harness import CLIENT, Display, Keyring, SessionBus, wait_shown  # noqa: E402
from localnet import Localnet  # noqa: E402

RUNS = int(os.environ.get("SIGNIN_RUNS", "6"))
WINDOW = "^Zeva AI - "

# Window coordinates of what is looked at (1280 x 720), as the page lays
# itself out in Inter at 115 % zoom.
CORNER_TAB = (1200, 130)
QR_FINDER = (967, 313)  # the centre of the top-left finder pattern
QR_MARGIN = (941, 313)  # the white margin of the code's box, left of it
EMAIL_FIELD = (1055, 283)
PASSWORD_FIELD = (1055, 367)
LOGIN_BUTTON = (1055, 458)
SIDEBAR = (30, 400)
BALANCE_CARD = (300, 40)  # inside the train page's white balance card


def window_origin(env):
    """When the window was shown, and its top-left corner."""
    shown, found = wait_shown(env, WINDOW)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found], env=env, capture_output=True,
                              text=True, timeout=10).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    return shown, (int(values["X"]), int(values["Y"]))


def purple(p):
    return p[2] > 200 and p[1] < 120 and p[0] > 100


def black(p):
    return max(p) < 40


def white(p):
    return min(p) > 245


class Screen:
    def __init__(self, display, origin):
        self.display = display
        self.origin = origin

    def wait(self, test, timeout=30):
        """Seconds (monotonic) at the first grab where test(pixel) holds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            image = ImageGrab.grab(xdisplay=self.display)
            seen = time.monotonic()
            if test(lambda xy: image.getpixel((self.origin[0] + xy[0], self.origin[1] + xy[1]))[:3]):
                return seen
        ImageGrab.grab(xdisplay=self.display).save(os.path.join(tempfile.gettempdir(), "signin-bench-timeout.png"))
        raise TimeoutError("the screen did not show what was awaited (its last picture: signin-bench-timeout.png)")


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=20, stdout=subprocess.DEVNULL)


KEYSYMS = {"@": "at", "-": "minus", ".": "period", "_": "underscore", "+": "plus"}


def type_text(env, text):
    """Types key by key by keysym name: the display's keymap knows them all."""
    xdotool(env, "key", "--delay", "60", *(KEYSYMS.get(c, c) for c in text))


def click(env, origin, xy):
    xdotool(env, "mousemove", str(origin[0] + xy[0]), str(origin[1] + xy[1]), "click", "1")


def localnet_ms(net, since):
    """localnet's own time for the sign-in's requests: from each request's
    arrival to its answer as logged, summed."""
    total = 0.0
    for r in net.requests(since=since):
        if r["path"] in ("/v2/api/account/login", "/v2/api/member/info") and r.get("durationMs") is not None:
            total += r["durationMs"]
    return total


# What a returning member's home keeps from the first start: the web view's
# data (local storage) and the caches (the media framework's plug-in
# registry, fonts, the web view's own); credentials live apart, in the
# keyring.
KEPT = (os.path.join(".local", "share", "com.mervane.zevai.desktop"), ".cache")


def copy_kept(source, target):
    for part in KEPT:
        if os.path.isdir(os.path.join(source, part)):
            shutil.copytree(os.path.join(source, part), os.path.join(target, part))


def one_run(net, web_data):
    """One run from a fresh home; web_data: a folder to start the kept parts
    of the home from (None for a first start), and where this run leaves its
    own."""
    home = tempfile.mkdtemp(prefix="zeva-bench-")
    first = not (web_data and os.path.isdir(web_data))
    if not first:
        copy_kept(web_data, home)
    display, bus = Display(), SessionBus()
    env = dict(os.environ)
    env.update(net.env)
    env.update({"DISPLAY": display.start(), "DBUS_SESSION_BUS_ADDRESS": bus.start(), "HOME": home,
                "XDG_RUNTIME_DIR": os.path.join(home, "run"), "GSETTINGS_BACKEND": "memory",
                "NO_AT_BRIDGE": "1", "WEBKIT_DISABLE_DMABUF_RENDERER": "1", "no_proxy": "127.0.0.1",
                "https_proxy": "", "http_proxy": "", "HTTPS_PROXY": "", "HTTP_PROXY": ""})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # A desktop with its credential store running, as a user's has.
    keyring = Keyring(env).start()
    started = time.monotonic()
    # The flag lets localnet's update host and key (in net.env) reach the
    # updater, as in the end-to-end tests; no automation session is started.
    client = subprocess.Popen([CLIENT, "--test-automation"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        mapped, origin = window_origin(env)
        screen = Screen(env["DISPLAY"], origin)
        painted = screen.wait(lambda px: purple(px(CORNER_TAB)))
        result = {"start_to_window_ms": (mapped - started) * 1000, "start_to_signin_ms": (painted - started) * 1000}
        clicked = time.monotonic()
        click(env, screen.origin, CORNER_TAB)
        qr = screen.wait(lambda px: black(px(QR_FINDER)) and white(px(QR_MARGIN)))
        result["toggle_to_qr_ms"] = (qr - clicked) * 1000
        result["start_to_qr_ms"] = (qr - started) * 1000

        click(env, screen.origin, CORNER_TAB)
        time.sleep(0.5)
        member = net.members[0]
        click(env, screen.origin, EMAIL_FIELD)
        type_text(env, member["email"])
        # Key events are handled after xdotool returns: let them land in
        # this field before the click moves the focus.
        time.sleep(1.0)
        click(env, screen.origin, PASSWORD_FIELD)
        type_text(env, member["password"])
        # The button is pale until both fields hold valid text: both
        # fields got what was typed once it paints in full.
        screen.wait(lambda px: purple(px(LOGIN_BUTTON)), timeout=10)
        since = net.requests()[-1]["seq"]
        submitted = time.monotonic()
        click(env, screen.origin, LOGIN_BUTTON)
        try:
            shown = screen.wait(lambda px: white(px(SIDEBAR)) and white(px(BALANCE_CARD)), timeout=10 if first else 30)
            result["submit_to_job_page_ms"] = (shown - submitted) * 1000
            result["localnet_ms"] = localnet_ms(net, since)
        except TimeoutError:
            if not first:
                raise
        if first:
            # The tour's mark is written when its welcome shows; give the
            # web view time to store it.
            time.sleep(3)
        return result
    finally:
        client.terminate()
        try:
            client.wait(10)
        except subprocess.TimeoutExpired:
            client.kill()
        keyring.stop()
        display.stop()
        bus.stop()
        if first and web_data:
            copy_kept(home, web_data)
        subprocess.run(["rm", "-rf", home])


def main():
    web_data = os.path.join(tempfile.mkdtemp(prefix="zeva-bench-web-"), "data")
    try:
        with Localnet(registry=False) as net:
            runs = [one_run(net, web_data) for _ in range(RUNS)]
    finally:
        shutil.rmtree(os.path.dirname(web_data), ignore_errors=True)
    warm = runs[1:] or runs
    summary = {"runs": RUNS, "cold": {k: round(v) for k, v in runs[0].items()}}
    for key in warm[0]:
        summary[f"warm_{key}_median"] = round(statistics.median(r[key] for r in warm))
    summary["warm_submit_beyond_localnet_median_ms"] = round(
        statistics.median(r["submit_to_job_page_ms"] - r["localnet_ms"] for r in warm))
    summary["load_average"] = os.getloadavg()[0]
    print(json.dumps(summary))


if __name__ == "__main__":
    main()
