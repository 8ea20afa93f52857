"""Screens of the models: the model page's tabs, a card downloading, the
details panel, the questions, and the first-install tour when the client
offers it. Run alone with a test engine:
    DOCKER_HOST=unix:///path/docker.sock python3 screens_models.py [folder]
"""

import os
import sys
import time

from harness import docker, wait_for
from models_client import ModelsClient, local_tags
from x11_close import request_close

INTRO = "[role=dialog][aria-label=\"Welcome to Zeva AI PC\"]"


def engine_reachable(client):
    return "ok" in client.invoke("docker_ping", timeout=10)


def close_question(page):
    page.js("document.querySelector('[data-answer=cancel]')?.click()")
    time.sleep(0.4)


def tour_screens(page, shoot):
    try:
        page.wait(f"return !!document.querySelector('{INTRO}')", "the welcome", 15)
    except TimeoutError:
        return  # no update check has answered in this build: no welcome
    shoot("tour-intro", settle=2.0)
    page.click(f"{INTRO} button")
    page.wait("return !!document.querySelector('[data-testid=tour-highlight]')", "step 1", 10)
    shoot("tour-step-1", settle=2.0)
    # The window's close question during the tour stands above it.
    from screens import main_window_id
    request_close(f":{page.client.display.number}", main_window_id(page.client))
    page.wait("return !!document.querySelector('[data-answer=cancel]')", "the close question", 10)
    shoot("tour-close-question", settle=1.0)
    page.client.pointer_click("[data-answer=cancel]")
    page.wait("return !document.querySelector('[data-answer=cancel]')", "the close question answered", 10)
    page.click("[data-testid=tour-highlight]")
    page.wait("return !!document.querySelector('[data-testid=tour-click-target]')", "step 2", 15)
    shoot("tour-step-2", settle=2.5)
    page.click("button.fixed.right-6")  # Skip


def capture(session, shoot):
    net = session.localnet
    page = ModelsClient(net, skip_tour=False, client=session.client).start()
    tour_screens(page, shoot)
    engine = engine_reachable(session.client)
    audio = net.model("mdl-audio-clean")
    if engine:
        # One model out of date, for its tab and its card.
        docker("pull", audio["olderTags"][0], check=False)

    page.open_models()
    time.sleep(1.0)
    shoot("models-all")
    page.js("const s = document.querySelector('input[type=search]'); const set = Object.getOwnPropertyDescriptor("
            "HTMLInputElement.prototype, 'value').set; set.call(s, 'image'); s.dispatchEvent(new Event('input', {bubbles: true}));")
    shoot("models-search")
    page.js("const s = document.querySelector('input[type=search]'); const set = Object.getOwnPropertyDescriptor("
            "HTMLInputElement.prototype, 'value').set; set.call(s, ''); s.dispatchEvent(new Event('input', {bubbles: true}));")

    page.click("button[aria-label=warning]", within="mdl-video-giant")
    page.wait("return !!document.querySelector('[data-answer=ok]')", "the requirements question", 10)
    shoot("models-question-requirements", settle=1.5)
    page.click("[data-answer=ok]")
    page.wait("return !!document.querySelector('aside[role=dialog]')", "the details", 10)
    shoot("models-details-requirements", settle=2.0)
    page.js("document.querySelector('[data-testid=details-backdrop]').click()")
    time.sleep(0.5)

    if engine:
        studio = net.model("mdl-image-studio")
        docker("rmi", "-f", studio["dockerName"], check=False)
        net.set_fault("registry:layer", delayMs=6000)
        page.click("[data-install-state=install]", within=studio["id"])
        page.wait("return !!document.getElementById('mdl-image-studio').querySelector('[data-install-state=downloading]')",
                  "the download", 10)
        shoot("models-card-downloading", settle=1.0)
        page.click(f"[id='{studio['id']}']")
        page.wait("return !!document.querySelector('aside[role=dialog] [data-install-state=downloading]')", "the details", 10)
        shoot("models-details-downloading", settle=2.0)
        page.js("document.querySelector('[data-testid=details-backdrop]').click()")
        wait_for(lambda: studio["dockerName"] in local_tags(), 60, "the image")
        net.clear_faults()
        time.sleep(1.0)

        page.wait("return !!document.querySelector('[data-tab=out_of_date]')", "the out-of-date tab", 15)
        page.tab("out_of_date")
        shoot("models-tab-out-of-date")

        page.tab("installed")
        shoot("models-tab-installed")
        page.click("[role=switch]", within=studio["id"])
        page.wait("return !!document.querySelector('[data-answer=confirm]')", "the question", 10)
        shoot("models-question-disable", settle=1.5)
        close_question(page)
        page.click(f"[id='{studio['id']}']")
        page.wait("return !!document.querySelector('aside[role=dialog] [data-testid=uninstall]')", "the details", 10)
        shoot("models-details-installed", settle=2.0)
        page.click("aside[role=dialog] [data-testid=uninstall]")
        page.wait("return !!document.querySelector('[data-answer=confirm]')", "the question", 10)
        shoot("models-question-uninstall", settle=1.5)
        close_question(page)
        page.js("document.querySelector('[data-testid=details-backdrop]').click()")
        docker("rmi", "-f", studio["dockerName"], audio["olderTags"][0], check=False)
    page.stop()


if __name__ == "__main__":
    from localnet import Localnet
    from models_client import client_env
    from harness import BUILD_DIR, Client
    from screens import make_shooter

    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(BUILD_DIR, "screens")
    os.makedirs(folder, exist_ok=True)
    written = []

    class Session:
        pass

    with Localnet() as net:
        session = Session()
        session.localnet = net
        session.client = Client(env=client_env(net)).start()
        try:
            capture(session, make_shooter(session.client, folder, written))
        finally:
            session.client.stop()
    print("\n".join(written))
