"""A signed-in client on the train page, against localnet.

The member is signed in the way a returning member is: localnet issues a
token, the test stores it in the protected record store through the page's
bridge, and the page is reloaded, so that start-up restores the sign-in.
"""

import os

from harness import Client, wait_for
from localnet import NO_PROXY, Localnet



def client_env(net, extra=None):
    env = net.env
    env.update(NO_PROXY)
    env.update(extra or {})
    return env


def sign_in(client, net, member=None):
    token = net.issue_token(member)["accessToken"]
    client.store_token(token)
    client.execute("location.reload()")
    wait_for(lambda: on_path(client, "/main/train-ai"), 30, "the train page")
    return token


def dismiss_welcome(client):
    """Marks the first install's welcome as shown, as it is for a member who
    has used the client before; it counts from the page's next load."""
    client.execute("localStorage.setItem('show_tour_intro_at', 'e2e')")


def on_path(client, path):
    try:
        return client.execute("return location.pathname") == path and client.execute(
            "return !!document.querySelector('[data-testid=computer-info]')")
    except RuntimeError:
        return False


def go(client, path):
    """Moves inside the page without a reload, as the menu does."""
    client.execute("history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", path)
    wait_for(lambda: client.execute("return location.pathname") == path, 10, path)


def text_of(client, selector):
    return client.execute("const e = document.querySelector(arguments[0]); return e ? e.innerText : null", selector)


def screenshot(client, path):
    from PIL import ImageGrab  # /usr/bin/python3 has it
    image = ImageGrab.grab(xdisplay=f":{client.display.number}")
    image.crop((0, 0, 1280, 720)).save(path)
