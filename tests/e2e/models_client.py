"""The real client signed in against localnet, with the test engine, as the
model tests and screens drive it.

Sign-in: localnet issues an access token through its control API; the test
stores it in the client's protected record store through the page's own
bridge ("plugin:secure-store|insert") and reloads the page, whose start-up
then reads it and fetches the member as after a sign-in.
"""

import json
import os
import tempfile
import time

from harness import Client, docker, wait_for
from localnet import NO_PROXY
from train_session import dismiss_welcome


def local_tags():
    listed = docker("image", "ls", "--format", "{{.Repository}}:{{.Tag}}").stdout.split()
    return set(listed)


def client_env(net):
    env = net.env
    env.update(NO_PROXY)
    # The engine of the tests stands in for Docker Desktop: any folder does.
    env["DOCKER_DESKTOP_INSTALL_DIR"] = tempfile.gettempdir()
    for name in ("DOCKER_HOST", "DOCKER_API_VERSION"):
        if os.environ.get(name):
            env[name] = os.environ[name]
    return env


class ModelsClient:
    """One signed-in client. skip_tour: the welcome counts as already shown."""

    def __init__(self, net, skip_tour=True, client=None):
        self.net = net
        self.skip_tour = skip_tour
        self.own_client = client is None
        self.client = client or Client(env=client_env(net))

    def start(self):
        if self.own_client:
            self.client.start()
        self.client.store_token(self.net.issue_token()["accessToken"])
        if self.skip_tour:
            dismiss_welcome(self.client)
        self.js("location.reload()")
        time.sleep(0.5)
        wait_for(lambda: self.js("return document.readyState === 'complete' && !!window.__zeva_ipc"), 30, "the page")
        wait_for(lambda: (self.path() or "").startswith("/main/"), 30, "the main area")
        return self

    def stop(self):
        if self.own_client:
            self.client.stop()

    def js(self, script, *args):
        return self.client.execute(script, *args)

    def path(self):
        return self.js("return location.pathname")

    def wait(self, script, what, timeout=30, *args):
        return wait_for(lambda: self.js(script, *args), timeout, what)

    def click(self, selector, within=None, timeout=10):
        """Clicks the first element matching selector (inside the element with
        id `within`), waiting for it to appear."""
        script = """
            const [selector, within] = arguments;
            const root = within ? document.getElementById(within) : document;
            const el = root && root.querySelector(selector);
            if (!el) return false;
            el.click();
            return true;"""
        try:
            wait_for(lambda: self.js(script, selector, within), timeout, f"{selector} in {within}")
        except TimeoutError:
            raise AssertionError(f"nothing to click at {selector} in {within}") from None

    def open_models(self):
        """Opens the model page afresh (each opening merges the catalogue again)."""
        if self.path() == "/main/manage-models":
            self.click("#tab-menu-train-ai")
            self.wait("return location.pathname === '/main/train-ai'", "the train page")
        self.click("#tab-menu-manage-models")
        self.wait("return location.pathname === '/main/manage-models' && !!document.querySelector('[role=tablist]')",
                  "the model page")

    def tab(self, name):
        self.click(f"[data-tab={name}]")
        self.wait("return document.querySelector('[data-tab=' + arguments[0] + ']')?.getAttribute('aria-selected') === 'true'",
                  f"the tab {name}", 10, name)

    def tabs(self):
        return self.js("return [...document.querySelectorAll('[data-tab]')].map((t) => t.dataset.tab)")

    def card_state(self, model_id):
        return self.js("""
            const card = document.getElementById(arguments[0]);
            if (!card) return null;
            const control = card.querySelector('[data-install-state]');
            const toggle = card.querySelector('[role=switch]');
            return { install: control ? control.dataset.installState : null,
                     disabled: control ? !!control.disabled : null,
                     failed: !!card.querySelector('[data-testid=install-failed]'),
                     enabled: toggle ? toggle.getAttribute('aria-checked') === 'true' : null };""", model_id)

    def answer(self, button):
        self.wait("return !!document.querySelector('[data-answer=' + arguments[0] + ']')", f"the question ({button})", 10, button)
        self.click(f"[data-answer={button}]")

    def notices(self):
        return self.js("return [...document.querySelectorAll('[role=status]')].map((n) => [n.dataset.kind, n.textContent])")

    def wait_notice(self, kind, text, timeout=60):
        return wait_for(lambda: [kind, text] in self.notices(), timeout, f"the notice {kind} {text!r}")

    def record(self, model_id):
        stored = json.loads(self.js("return localStorage.getItem('model-store') || 'null'") or "null")
        models = (stored or {}).get("state", {}).get("allModels", [])
        return next((m for m in models if m["id"] == model_id), None)

    def watch_card(self, model_id):
        """Records the card's install state and progress every 20 ms into window.__watched."""
        self.js("""
            const id = arguments[0];
            window.__watched = [];
            clearInterval(window.__watcher);
            const sample = () => {
              const card = document.getElementById(id);
              const control = card && card.querySelector('[data-install-state]');
              const ring = card && card.querySelector('[role=progressbar]');
              const entry = (control ? control.dataset.installState : 'none') + (ring ? ':' + ring.getAttribute('aria-valuenow') : '');
              if (window.__watched[window.__watched.length - 1] !== entry) window.__watched.push(entry);
            };
            // The state before the caller acts, even when a busy page runs
            // the first tick late.
            sample();
            window.__watcher = setInterval(sample, 20);""", model_id)

    def watched(self):
        return self.js("clearInterval(window.__watcher); return window.__watched")
