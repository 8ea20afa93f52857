"""Drives the sign-in page, the profile popup and the update dialog of a
running client through its DOM, as a user would (clicks and typing), and
reads the page's stores for checks."""

import os
import subprocess

from harness import run_to_end, wait_for

# The page's stores, found among the exports of its entry module (the page
# loads that module once, so importing it again gives the same instances).
STORES = """
const done = arguments[arguments.length - 1];
// The stores are exports of the entry or of the shared scripts the screens
// loaded since (each loaded one is in a module preload link or in the
// resource timings); importing a loaded script again gives the same
// instance. A script still on its way is looked for again.
const scripts = () => new Set([
  document.querySelector('script[type="module"][src]').src,
  ...[...document.querySelectorAll('link[rel=modulepreload]')].map((l) => l.href),
  ...performance.getEntriesByType("resource").map((r) => r.name).filter((n) => /\\.js$/.test(n)),
]);
const look = (tries) => Promise.all([...scripts()].map((src) => import(src).catch(() => ({})))).then((modules) => {
  const stores = {};
  for (const module of modules) {
    for (const value of Object.values(module)) {
      if (typeof value?.getState !== "function") continue;
      const state = value.getState();
      if ("memberInfo" in state) stores.app = value;
      if ("pendingJobs" in state) stores.jobs = value;
    }
  }
  if ((!stores.app || !stores.jobs) && tries > 0) return new Promise((r) => setTimeout(r, 200)).then(() => look(tries - 1));
  window.__e2eStores = stores;
  done(Object.keys(stores).sort().join(","));
});
look(75).catch((error) => done("error " + error));
"""

FILL = """
const [selector, value] = arguments;
const field = document.querySelector(selector);
const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
setter.call(field, value);
field.dispatchEvent(new Event("input", { bubbles: true }));
"""


class Page:
    def __init__(self, client):
        self.client = client

    def js(self, script, *args):
        return self.client.execute(script, *args)

    def path(self):
        return self.js("return location.pathname")

    def wait_path(self, path, timeout=20):
        wait_for(lambda: self.path() == path, timeout, f"the page at {path}")

    def exists(self, selector):
        return self.js("return !!document.querySelector(arguments[0])", selector)

    def wait_for(self, selector, timeout=20):
        wait_for(lambda: self.exists(selector), timeout, selector)

    def wait_gone(self, selector, timeout=20):
        wait_for(lambda: not self.exists(selector), timeout, f"{selector} to go")

    def shown_dialogs(self):
        """The dialogs in sight, each by its label or the start of its text: a
        dialog kept in the document while closed is there but invisible."""
        return self.js("return [...document.querySelectorAll('[role=dialog]')].filter((d) =>"
                       " getComputedStyle(d).visibility !== 'hidden' && d.getClientRects().length > 0)"
                       ".map((d) => d.getAttribute('aria-label') || d.textContent.trim().slice(0, 60))")

    def click(self, selector):
        self.wait_for(selector)
        self.js("document.querySelector(arguments[0]).click()", selector)

    def text(self, selector):
        return self.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : null", selector)

    def fill(self, selector, value):
        self.wait_for(selector)
        self.js(FILL, selector, value)

    def notices(self):
        return self.js("return [...document.querySelectorAll('[role=status]')].map((n) => n.textContent)")

    # Stores.
    def stores(self):
        found = self.client.execute_async(STORES, timeout=20)
        if found != "app,jobs":
            raise RuntimeError(f"the page's stores were not found: {found}")

    def state(self, store, *fields):
        self.stores()
        return self.js("const s = window.__e2eStores[arguments[0]].getState();"
                       "return JSON.parse(JSON.stringify(Object.fromEntries(arguments[1].map((f) => [f, s[f]]))))",
                       store, list(fields))

    def put_jobs(self, jobs):
        """Puts jobs straight into the queue (no consumer is woken)."""
        self.stores()
        self.js("window.__e2eStores.jobs.setState({ pendingJobs: arguments[0] })", jobs)

    def clear_jobs(self):
        self.stores()
        self.js("window.__e2eStores.jobs.getState().clearAllJobs()")

    # The protected store, through the page's bridge.
    def stored(self, key):
        return self.client.invoke("plugin:secure-store|get", {"key": key})["ok"]

    # The sign-in page.
    def wait_login_page(self):
        self.wait_path("/login/qr")
        self.wait_for("[data-testid=login-page]")

    def mode(self):
        return self.js("const p = document.querySelector('[data-testid=login-page]'); return p && p.dataset.mode")

    def show_mode(self, mode):
        self.wait_login_page()
        if self.mode() != mode:
            self.click("[data-testid=login-type-toggle]")
        wait_for(lambda: self.mode() == mode, 10, f"{mode} mode")

    def wait_qr_code(self, timeout=20):
        """Waits for a code with no layer over it."""
        self.show_mode("qr")
        wait_for(lambda: self.exists("[data-testid=login-qr]") and not self.exists("[data-layer]"), timeout,
                 "the QR code")

    def sign_in_with(self, kind, identifier, password):
        self.show_mode("account")
        self.click("[role=tab]:nth-child(%d)" % (1 if kind == "email" else 2))
        self.fill("input[name=identifier]", identifier)
        self.fill("input[name=password]", password)
        wait_for(lambda: self.js("return !document.querySelector('button[type=submit]').disabled"), 10,
                 "the Login button")
        self.click("button[type=submit]")

    # The main area and the profile popup.
    def wait_job_page(self, timeout=30):
        self.wait_path("/main/train-ai", timeout)
        self.wait_for("button[aria-label=profile]")

    def open_profile(self):
        self.click("button[aria-label=profile]")
        self.wait_for("[data-testid=profile-popup]")

    def close_profile(self):
        self.click("[data-testid=profile-popup] button[aria-label=close]")
        self.wait_gone("[data-testid=profile-popup]")

    def sign_out(self):
        self.open_profile()
        self.click("[data-testid=profile-logout]")
        self.click("[data-answer=confirm]")
        self.wait_login_page()

    def ensure_signed_out(self):
        if self.path().startswith("/main"):
            self.sign_out()
        self.wait_login_page()


def second_launch(client_path, env, *args):
    """Starts the executable a second time in the running one's environment:
    it hands its arguments over and ends."""
    return run_to_end([client_path, *args], env)


MARKER_SOURCE = r"""
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  FILE* f = fopen(getenv("ZEVA_E2E_UPDATE_MARKER"), "w");
  for (int i = 0; f && i < argc; ++i) fprintf(f, "%s\n", argv[i]);
  if (f) fclose(f);
  return 0;
}
"""


def build_marker_package(folder, padding=4 * 1024 * 1024):
    """An executable that, started in place of the client, writes its
    arguments to $ZEVA_E2E_UPDATE_MARKER; padded so that its download takes
    several pieces."""
    source = os.path.join(folder, "marker.c")
    program = os.path.join(folder, "marker")
    with open(source, "w") as f:
        f.write(MARKER_SOURCE)
    subprocess.run(["cc", "-O1", "-o", program, source], check=True, capture_output=True, timeout=60)
    with open(program, "ab") as f:
        f.write(os.urandom(padding))
    return program
