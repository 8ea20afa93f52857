"""Models through the real client: install, update, switch, uninstall and a
failing registry against localnet's registry and the test engine, and the
first-install tour on a fresh profile."""

import os
import subprocess
import unittest

from harness import docker, wait_for
from localnet import Localnet
from models_client import ModelsClient, local_tags
from x11_close import request_close

DEFAULT = "mdl-text-runner"


def ensure_absent(*references):
    """Removes the images of these references, and the same images under any
    registry address (localnet's port changes from run to run; an engine
    that still holds the content would only re-tag it)."""
    paths = {r.split("/", 1)[1].rsplit(":", 1)[0] for r in references}
    listed = docker("image", "ls", "--format", "{{.Repository}} {{.ID}}").stdout.split("\n")
    ids = {line.split()[1] for line in listed if line.strip() and line.split()[0].split("/", 1)[-1] in paths}
    for image in ids:
        docker("rmi", "-f", image, check=False)


@unittest.skipUnless(os.environ.get("DOCKER_HOST"), "needs the test engine (DOCKER_HOST)")
class Models(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = Localnet().start()
        cls.page = ModelsClient(cls.net).start()

    @classmethod
    def tearDownClass(cls):
        cls.page.stop()
        cls.net.stop()
        for model in cls.net.info["models"]:
            ensure_absent(model["dockerName"], *model["olderTags"])

    def setUp(self):
        self.net.clear_faults()

    def model(self, model_id):
        return self.net.model(model_id)

    def installed_by_engine(self, model_id):
        """Pulls the model outside the page and lets the page find it."""
        reference = self.model(model_id)["dockerName"]
        docker("pull", reference)
        self.page.open_models()
        self.page.tab("installed")
        self.page.wait("return !!document.getElementById(arguments[0])", "the installed card", 30, model_id)

    def test_install_shows_progress_to_the_end_and_the_image_is_in_the_engine(self):
        model = self.model("mdl-image-studio")
        ensure_absent(model["dockerName"])
        # Slow layers, so that the progress is seen on the card.
        self.net.set_fault("registry:layer", delayMs=1500)
        self.page.open_models()
        self.assertEqual(self.page.card_state(model["id"])["install"], "install")
        self.page.watch_card(model["id"])
        self.page.click("[data-install-state=install]", within=model["id"])
        self.page.wait_notice("success", "Image Studio installed successfully", timeout=90)
        seen = self.page.watched()
        self.assertEqual(seen[0], "install")
        self.assertTrue(any(s.startswith("downloading:") for s in seen), seen)
        # The card leaves the tab once the catalogue knows the image.
        self.page.wait("return !document.getElementById(arguments[0])", "the card to move", 30, model["id"])
        self.assertIn(model["dockerName"], local_tags())
        self.page.tab("installed")
        self.assertEqual(self.page.card_state(model["id"])["enabled"], True)
        installed = self.page.record(model["id"])
        self.assertIn(model["dockerName"], installed["localImage"]["RepoTags"])
        self.assertFalse(installed["isDownloading"])
        self.assertNotIn("downloadInfo", installed)
        downloads = self.net.requests(path="/api/v5/prompt-app/update-download")
        self.assertTrue(any('"modelId":"mdl-image-studio"' in (r.get("body") or "") for r in downloads), downloads)

    def test_update_from_an_older_tag_removes_it(self):
        model = self.model("mdl-audio-clean")
        [older] = model["olderTags"]
        ensure_absent(model["dockerName"], older)
        self.page.open_models()  # the catalogue knows the model, not installed
        docker("pull", older)
        self.page.open_models()
        self.page.wait("return !!document.querySelector('[data-tab=out_of_date]')", "the out-of-date tab")
        self.page.tab("out_of_date")
        self.assertEqual(self.page.card_state(model["id"])["install"], "update")
        self.page.click("[data-install-state=update]", within=model["id"])
        self.page.wait_notice("success", "Audio Clean installed successfully", timeout=90)
        # Its tab empties and the page falls back to "installed".
        self.page.wait("return document.querySelector('[data-tab=installed]').getAttribute('aria-selected') === 'true'",
                       "the fall-back to installed")
        self.assertNotIn("out_of_date", self.page.tabs())
        tags = local_tags()
        self.assertIn(model["dockerName"], tags)
        self.assertNotIn(older, tags)

    def test_switch_off_after_the_question_and_on_at_once(self):
        model_id = "mdl-image-studio"
        self.installed_by_engine(model_id)
        self.assertTrue(self.page.card_state(model_id)["enabled"])
        self.page.click("[role=switch]", within=model_id)
        self.page.answer("cancel")
        self.assertTrue(self.page.card_state(model_id)["enabled"])
        self.page.click("[role=switch]", within=model_id)
        self.page.answer("confirm")
        self.page.wait("return document.getElementById(arguments[0]).querySelector('[role=switch]')"
                       ".getAttribute('aria-checked') === 'false'", "the switch off", 10, model_id)
        self.assertFalse(self.page.record(model_id)["isEnabled"])
        # Kept through a merge.
        self.page.open_models()
        self.page.tab("installed")
        self.assertFalse(self.page.card_state(model_id)["enabled"])
        self.page.click("[role=switch]", within=model_id)
        self.assertFalse(self.page.js("return !!document.querySelector('[data-answer]')"))
        self.page.wait("return document.getElementById(arguments[0]).querySelector('[role=switch]')"
                       ".getAttribute('aria-checked') === 'true'", "the switch on", 10, model_id)
        self.assertTrue(self.page.record(model_id)["isEnabled"])

    def test_uninstall_after_the_question(self):
        model = self.model("mdl-legacy-upscaler")
        self.installed_by_engine(model["id"])
        self.page.click(f"[id='{model['id']}']")
        self.page.wait("return !!document.querySelector('aside[role=dialog]')", "the details")
        self.page.click("aside[role=dialog] [data-testid=uninstall]")
        self.page.answer("cancel")
        self.assertIn(model["dockerName"], local_tags())
        self.page.click("aside[role=dialog] [data-testid=uninstall]")
        self.page.answer("confirm")
        self.page.wait_notice("success", "Legacy Upscaler uninstalled successfully")
        self.assertNotIn(model["dockerName"], local_tags())
        self.page.wait("return !document.querySelector('aside[role=dialog]')", "the details to close")
        self.page.wait("return !document.getElementById(arguments[0])", "the card to leave installed", 30, model["id"])

    def test_a_failed_uninstall_says_why_and_the_model_stays(self):
        model = self.model("mdl-legacy-upscaler")
        self.installed_by_engine(model["id"])
        self.page.click(f"[id='{model['id']}']")
        self.page.wait("return !!document.querySelector('aside[role=dialog]')", "the details")
        # The image goes behind the page's back: the engine refuses the removal.
        ensure_absent(model["dockerName"])
        self.page.click("aside[role=dialog] [data-testid=uninstall]")
        self.page.answer("confirm")
        wait_for(lambda: any(k == "error" for k, _ in self.page.notices()), 60, "the error notice")
        [text] = [t for k, t in self.page.notices() if k == "error"]
        self.assertTrue(text.startswith("Failed to "), text)
        self.assertIn(model["dockerName"], text)
        self.assertTrue(self.page.js("return !!document.querySelector('aside[role=dialog] [role=switch]')"))
        self.assertTrue(self.page.js("return !document.querySelector('aside[role=dialog] [data-testid=uninstall]').disabled"))
        self.assertIsNotNone(self.page.record(model["id"]).get("localImage"))
        self.page.js("document.querySelector('[data-testid=details-backdrop]').click()")
        self.page.wait("return !document.querySelector('aside[role=dialog]')", "the details to close")

    def test_a_registry_failing_mid_pull_then_a_second_install_works(self):
        model = self.model("mdl-video-giant")
        # Its requirements are far beyond this machine; a model this machine
        # meets is used instead.
        self.page.open_models()
        # The page may still show the tab an earlier case left open.
        self.page.tab("all")
        self.page.wait("return !!document.getElementById(arguments[0])", "the card", 10, model["id"])
        self.assertTrue(self.page.card_state(model["id"])["disabled"])
        model = self.model(DEFAULT)
        ensure_absent(model["dockerName"])
        self.page.open_models()
        # The engine asks again after one 404, so the registry fails every
        # layer until it is mended.
        self.net.set_fault("registry:layer", blob404=True)
        self.page.click("[data-install-state=install]", within=model["id"])
        self.page.wait_notice("error", "Text Runner installed failed")
        self.net.clear_faults()
        state = self.page.card_state(model["id"])
        self.assertEqual(state, {"install": "install", "disabled": False, "failed": True, "enabled": None})
        self.assertNotIn(model["dockerName"], local_tags())
        self.page.click("[data-install-state=install]", within=model["id"])
        self.page.wait_notice("success", "Text Runner installed successfully", timeout=90)
        self.assertIn(model["dockerName"], local_tags())
        ensure_absent(model["dockerName"])


# Whether the box of the first selector lies on that of the second, to a
# pixel.
COVERS = """
    const [a, b] = [arguments[0], arguments[1]].map((s) => document.querySelector(s)?.getBoundingClientRect());
    return !!a && !!b && ["left", "top", "width", "height"].every((k) => Math.abs(a[k] - b[k]) <= 1);
"""


@unittest.skipUnless(os.environ.get("DOCKER_HOST"), "needs the test engine (DOCKER_HOST)")
class FirstInstallTour(unittest.TestCase):
    def test_the_tour_on_a_fresh_profile_installs_the_default_model(self):
        with Localnet() as net:
            reference = net.model(DEFAULT)["dockerName"]
            ensure_absent(reference)
            page = ModelsClient(net, skip_tour=False).start()
            try:
                page.wait("return !!document.querySelector('[role=dialog][aria-label=\"Welcome to Zeva AI PC\"]')",
                          "the welcome", 30)
                self.assertIsNotNone(page.js("return localStorage.getItem('show_tour_intro_at')"))
                page.click("[role=dialog] button")
                page.wait("return !!document.querySelector('[data-testid=tour-highlight]')", "step 1", 10)
                # Under the body's zoom the highlight still covers the menu entry.
                page.wait(COVERS, "the highlight on the menu entry", 5,
                          "[data-testid=tour-highlight]", "#tab-menu-manage-models")
                # The dark area takes the click and nothing happens.
                page.click("[data-testid=tour-blocker]")
                self.assertNotEqual(page.path(), "/main/manage-models")
                page.click("[data-testid=tour-highlight]")
                page.wait("return location.pathname === '/main/manage-models'", "the model page")
                page.wait("return !!document.querySelector('[data-testid=tour-click-target]')", "step 2", 15)
                page.wait(COVERS, "the click overlay on the install button", 5,
                          "[data-testid=tour-click-target]", f"[id='{DEFAULT}'] button")
                page.click("[data-testid=tour-click-target]")
                page.wait("return !document.querySelector('[data-testid=highlight-tour]')", "the tour to end", 5)
                page.wait_notice("success", "Text Runner installed successfully", timeout=90)
                self.assertIn(reference, local_tags())
                # Once settled, never offered again.
                page.js("location.reload()")
                page.wait("return location.pathname.startsWith('/main/')", "the main area after reload", 30)
                page.open_models()
                self.assertFalse(page.js("return !!document.querySelector('[role=dialog][aria-label=\"Welcome to Zeva AI PC\"]')"))
            finally:
                page.stop()
                ensure_absent(reference)

    def test_a_question_during_the_tour_is_answered_by_clicking(self):
        with Localnet() as net:
            ensure_absent(net.model(DEFAULT)["dockerName"])
            page = ModelsClient(net, skip_tour=False).start()
            try:
                page.wait("return !!document.querySelector('[role=dialog][aria-label=\"Welcome to Zeva AI PC\"]')",
                          "the welcome", 30)
                page.click("[role=dialog] button")
                page.wait("return !!document.querySelector('[data-testid=tour-highlight]')", "step 1", 10)
                display = f":{page.client.display.number}"
                window = int(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zeva AI - "],
                                            env={"DISPLAY": display}, capture_output=True, text=True,
                                            timeout=10).stdout.split()[0])
                request_close(display, window)
                page.wait("return !!document.querySelector('[data-answer=cancel]')", "the close question", 15)
                # Wait for the question's fade-in, then nothing lies over its button.
                page.wait(ON_TOP, "the question on top", 10, "[data-answer=cancel]")
                page.client.pointer_click("[data-answer=cancel]")
                page.wait("return !document.querySelector('[data-answer=cancel]')", "the question answered", 10)
                # The tour goes on where it was.
                self.assertTrue(page.js("return !!document.querySelector('[data-testid=tour-highlight]')"))
                page.client.pointer_click("[data-testid=tour-highlight]")
                page.wait("return location.pathname === '/main/manage-models'", "the model page")
            finally:
                page.stop()


# Whether the element's dialog has faded in and its centre shows the
# element itself (the page's boxes count in the units of the body's zoom).
ON_TOP = """
    const el = document.querySelector(arguments[0]);
    if (!el) return false;
    const r = el.getBoundingClientRect();
    const zoom = parseFloat(getComputedStyle(document.body).zoom) || 1;
    const hit = document.elementFromPoint((r.left + r.width / 2) * zoom, (r.top + r.height / 2) * zoom);
    return !!hit && el.contains(hit) && getComputedStyle(el.closest('.fixed')).opacity === '1';
"""


if __name__ == "__main__":
    unittest.main()
