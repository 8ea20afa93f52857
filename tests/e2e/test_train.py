"""The train page, its reward history, the error diagnosis and the settings
page in the real client against localnet.

The member is signed in the way a returning member is: a localnet token is
stored in the protected record store through the page's bridge and the page
is reloaded (train_session.sign_in). The job-loop case runs a localnet job on
the shared test engine (DOCKER_HOST); the diagnosis case stops and starts a
private engine of its own (tests/docker/dockerd_fixture.sh)."""

import json
import math
import os
import re
import subprocess
import tempfile
import time
import unittest

import train_session as ts
from harness import Client, docker, job_loop_periods, wait_for
from localnet import Localnet

HERE = os.path.dirname(os.path.abspath(__file__))
DOCKERD_FIXTURE = os.path.join(HERE, "..", "docker", "dockerd_fixture.sh")
SHARED_ENGINE = os.environ.get("DOCKER_HOST", "")
PERIODS = job_loop_periods()


LOG_COLUMN = "document.querySelector('[data-testid=job-log-column]')"


def drawn_log_lines(client):
    return client.execute("return [...document.querySelectorAll('[data-testid=job-logs] p')].map((p) => p.textContent)")


def log_fill(client):
    """The log column's inner height, how many lines it draws and whether the
    topmost of them reaches its top edge."""
    return client.execute(f"""
        const column = {LOG_COLUMN};
        const drawn = column.querySelectorAll('[data-testid=job-logs] p');
        const top = drawn.length ? drawn[drawn.length - 1].getBoundingClientRect().top : Infinity;
        return {{height: column.clientHeight, drawn: drawn.length, filled: top <= column.getBoundingClientRect().top}};
    """)


def lines_that_fit(height):
    """Every entry is at least a 13 px line and an 8 px gap; one more for the
    line the top edge cuts."""
    return math.ceil(height / 21) + 1


def kept_log_count(client):
    return len(json.loads(client.execute("return window.__zevaJobLoop.state()"))["logs"])


def scroll_log(client, offset):
    """Scrolls the log column: 0 is its newest line, below 0 toward the older
    ones (it is anchored at its bottom)."""
    client.execute(f"{LOG_COLUMN}.scrollTop = arguments[0]", offset)


# What lies on top at the training circle's centre and on its frame's left
# edge: whether it is the log's column (the page's boxes count in the units
# of the body's zoom).
LOG_IN_FRONT = """
    const frame = document.querySelector('[data-testid=ray-lights]').parentElement.querySelector('img');
    const r = frame.getBoundingClientRect();
    const zoom = parseFloat(getComputedStyle(document.body).zoom) || 1;
    const top = (x, y) => document.elementFromPoint(x * zoom, y * zoom)?.closest('[data-testid=job-log-column]') != null;
    return [top(r.left + r.width / 2, r.top + r.height / 2), top(r.left + 3, r.top + r.height / 2)];
"""


def panel_rows(client):
    return client.execute("""
        return [...document.querySelectorAll('[data-testid=computer-info] > div > div')].map((row) => row.innerText.replace(/\\s+/g, ' ').trim());
    """)


class TrainPage(unittest.TestCase):
    """Real facts, a running job from localnet, the history, the settings page."""

    @classmethod
    def setUpClass(cls):
        if not SHARED_ENGINE:
            raise unittest.SkipTest("needs the test engine (DOCKER_HOST)")
        cls.net = Localnet(registry=True).start()
        for model_id in (cls.net.info["defaultModelId"], "mdl-image-studio"):
            docker("pull", cls.net.model(model_id)["dockerName"], timeout=180)
        cls.client = Client(env=ts.client_env(net=cls.net, extra={
            "DOCKER_HOST": SHARED_ENGINE, "DOCKER_API_VERSION": "1.41", "TEST_JOB_LOOP_PERIODS": PERIODS})).start()
        ts.sign_in(cls.client, cls.net)

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.net.stop()

    def test_the_panel_shows_this_machines_facts_and_follows_them(self):
        wait_for(lambda: any(r.startswith("CPU:") for r in panel_rows(self.client)), 20, "the processor row")
        rows = panel_rows(self.client)
        self.assertEqual(rows[0], "Operating System: Linux")
        overview = self.client.invoke("get_system_overview")["ok"]
        names = list(dict.fromkeys(cpu["name"] for cpu in overview["cpu_info"]))
        cpu_rows = [r for r in rows if r.startswith("CPU:")]
        self.assertEqual(len(cpu_rows), len(names))
        for row, name in zip(cpu_rows, names):
            self.assertRegex(row, r"^CPU: " + re.escape(name) + r" \d+\.\d\d GHz \(\d+%\)$")
        ram = next(r for r in rows if r.startswith("RAM:"))
        total = round(overview["total_ram"] / 1024 * 100) / 100
        self.assertRegex(ram, r"^RAM: \d+\.\d/" + re.escape(f"{total:.1f}") + r" GB \d{2,3}%$")
        disk = next(r for r in rows if r.startswith("Free Disk Space:"))
        self.assertRegex(disk, r"^Free Disk Space: \d+\.\d GB$")
        for row in rows:
            self.assertNotRegex(row, "NaN|undefined")

        # The overview is asked again every 2 s: the figures in use move with the machine.
        wait_for(lambda: panel_rows(self.client) != rows, 30, "a new overview on the panel")

    def test_a_running_job_shows_its_progress_and_log_lines(self):
        wait_for(lambda: self.client.execute("return document.querySelectorAll('[data-testid=job-placeholder]').length") == 3,
                 60, "the idle queue with the default model installed")
        wait_for(lambda: any(s["models"] for s in self.net.sockets("job")), 60, "the job socket's register")
        sent = self.net.send_order(kind="inline", steps=6, stepMs=700, reward=2.5)
        self.assertTrue(sent["deliveredTo"], sent)
        wait_for(lambda: self.client.execute("return !!document.querySelector('[data-testid=job-progress]')"), 60,
                 "the running job card")
        seen = set()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            text = ts.text_of(self.client, "[data-testid=job-percentage]")
            if text:
                seen.add(text)
            if self.client.execute("return !!document.querySelector('[data-testid=job-success]')"):
                break
            time.sleep(0.1)
        self.assertTrue(any(t != "10%" for t in seen), seen)
        for text in seen:
            self.assertRegex(text, r"^\d+%$")
        # All the kept lines, as a user who scrolls up sees them.
        scroll_log(self.client, -100000)
        wait_for(lambda: len(drawn_log_lines(self.client)) == kept_log_count(self.client), 10, "every kept line drawn")
        logs = drawn_log_lines(self.client)
        scroll_log(self.client, 0)
        self.assertTrue(any("[WS]" in line for line in logs), logs)
        self.assertTrue(any("[Docker]" in line for line in logs), logs)

    def test_the_history_dialog_shows_localnets_record(self):
        self.client.execute("document.querySelector('[data-testid=reward-history-button]').click()")
        wait_for(lambda: self.client.execute("return document.querySelectorAll('[data-testid=history-row]').length") > 0,
                 20, "the history rows")
        record = json.loads(self.client.execute_async("""
            const done = arguments[arguments.length - 1];
            done(JSON.stringify({ total: document.querySelector('[data-testid=history-total]').innerText,
              rows: Number(document.querySelector('[data-testid=history-table]').getAttribute('aria-rowcount')) - 1,
              legend: [...document.querySelectorAll('[data-testid=history-legend] li')].map((li) => li.innerText.trim()),
              }));
        """))
        self.assertEqual(record["legend"], ["Text generation", "Image generation", "Audio enhancement", "Upscaling"])
        self.assertRegex(record["total"], r"^[\d,]+\.\d\d ZEVA$")
        self.assertGreater(record["rows"], 14)
        ticks = "return [...document.querySelectorAll('[data-testid=history-chart] svg text')].map((t) => t.textContent.trim())"
        wait_for(lambda: "Today" in self.client.execute(ticks), 15, "today's column labelled Today")
        wait_for(lambda: self.client.execute(
            "return document.querySelectorAll('[data-testid=history-chart] .recharts-bar-rectangle').length") > 0, 15, "the bars")
        [request] = [r for r in self.net.requests(path="/api/v5/history/training")][-1:]
        self.assertEqual((request["status"], request["problems"]), (200, []))

        # One kind narrows the table; the choice stays over closing and reopening.
        self.client.execute("document.querySelector('[data-testid=history-filter]').click()")
        self.client.execute("[...document.querySelectorAll('[role=option]')].find((o) => o.innerText.trim() === 'Upscaling').click()")
        types = self.client.execute("return [...document.querySelectorAll('[data-testid=history-row] td:nth-child(3)')].map((td) => td.innerText)")
        self.assertTrue(types and set(types) == {"UPSCALE"}, types)
        self.client.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")
        # Closed, the dialog stays in the page out of sight.
        wait_for(lambda: self.client.execute(
            "return getComputedStyle(document.querySelector('[data-testid=history-body]')).visibility === 'hidden'"),
            5, "the dialog to close")
        self.client.execute("document.querySelector('[data-testid=reward-history-button]').click()")
        wait_for(lambda: ts.text_of(self.client, "[data-testid=history-filter]") == "Upscaling", 10, "the kept filter")
        self.client.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")

    def test_the_history_dialog_leaves_out_an_unreadable_entry_and_shows_the_rest(self):
        member = self.net.members[0]["accountId"]
        self.net.set_history(member, count=5, days=3, unreadable=1)
        c = self.client
        try:
            c.execute("document.querySelector('[data-testid=reward-history-button]').click()")
            if ts.text_of(c, "[data-testid=history-filter]") != "All":
                c.execute("document.querySelector('[data-testid=history-filter]').click()")
                c.execute("[...document.querySelectorAll('[role=option]')].find((o) => o.innerText.trim() === 'All').click()")
            rows = "return document.querySelectorAll('[data-testid=history-row]').length"
            wait_for(lambda: c.execute(rows) == 4, 20, "the four readable entries")
            shown = c.execute("return document.querySelector('[data-testid=history-body]').innerText")
            self.assertNotIn("No history yet", shown)
            self.assertEqual(c.execute(
                "return document.querySelector('[data-testid=history-table]').getAttribute('aria-rowcount')"), "5")
            # The total is the network's, the unreadable entry's reward in it.
            self.assertNotEqual(ts.text_of(c, "[data-testid=history-total]"), "0 ZEVA")
            self.assertRegex(ts.text_of(c, "[data-testid=history-total]"), r"^[\d,]+\.\d\d ZEVA$")
        finally:
            c.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")
            self.net.set_history(member, days=14)
            # Opened again, the dialog holds the demo's record for the cases after this one.
            wait_for(lambda: c.execute(
                "return getComputedStyle(document.querySelector('[data-testid=history-body]')).visibility === 'hidden'"),
                5, "the dialog to close")
            c.execute("document.querySelector('[data-testid=reward-history-button]').click()")
            wait_for(lambda: int(c.execute(
                "return document.querySelector('[data-testid=history-table]').getAttribute('aria-rowcount')")) > 14,
                20, "the demo's record again")
            c.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")

    def test_the_history_is_asked_for_only_while_its_dialog_is_open(self):
        c = self.client
        since = max([r["seq"] for r in self.net.requests()], default=0)
        history = lambda: self.net.requests(path="/api/v5/history/training", since=since)  # noqa: E731
        c.execute("location.reload()")
        wait_for(lambda: ts.on_path(c, "/main/train-ai"), 30, "the train page")
        # Once the page has painted, the closed dialog is built out of sight.
        wait_for(lambda: c.execute("return !!document.querySelector('[data-testid=history-body]')"), 10,
                 "the dialog built out of sight")
        time.sleep(1)
        self.assertEqual(history(), [])
        c.execute("document.querySelector('[data-testid=reward-history-button]').click()")
        wait_for(lambda: len(history()) == 1, 10, "the history asked for")
        c.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")

    def test_the_log_draws_the_newest_lines_that_fill_it_and_all_500_once_scrolled_toward_older_ones(self):
        wait_for(lambda: ts.on_path(self.client, "/main/train-ai"), 10, "the train page")
        # Container lines as the native side hands them to the page; the
        # start-job poll's failures keep coming in between.
        self.client.execute("for (let i = 0; i < 600; i++) window.handleDockerLogs('scroll line ' + i)")
        wait_for(lambda: "[Docker] scroll line 599" in drawn_log_lines(self.client), 10, "the newest line")
        wait_for(lambda: log_fill(self.client)["filled"], 10, "the column filled")
        fill = log_fill(self.client)
        self.assertEqual(fill["drawn"], lines_that_fit(fill["height"]), fill)
        self.assertNotIn("[Docker] scroll line 500", drawn_log_lines(self.client))
        self.assertEqual(self.client.execute(f"return {LOG_COLUMN}.scrollTop"), 0)

        # A column taller than 60 lines (1,260 px): the page zoomed out.
        zoom = self.client.execute("const z = document.body.style.zoom; document.body.style.zoom = '0.3'; return z")
        try:
            wait_for(lambda: log_fill(self.client)["height"] > 1400, 10, "a tall column")
            wait_for(lambda: log_fill(self.client)["drawn"] == lines_that_fit(log_fill(self.client)["height"]), 10,
                     "the lines of the tall column")
            fill = log_fill(self.client)
            self.assertGreater(fill["drawn"], 60, fill)
            self.assertTrue(fill["filled"], fill)
        finally:
            self.client.execute("document.body.style.zoom = arguments[0]", zoom)

        scroll_log(self.client, -100000)
        wait_for(lambda: len(drawn_log_lines(self.client)) == 500, 10, "all 500 lines")
        self.assertIn("[Docker] scroll line 300", drawn_log_lines(self.client))
        self.assertLess(self.client.execute(f"return {LOG_COLUMN}.scrollTop"), -1)

        scroll_log(self.client, 0)
        wait_for(lambda: log_fill(self.client)["drawn"] == lines_that_fit(log_fill(self.client)["height"]), 10,
                 "the newest lines alone")
        self.assertTrue(log_fill(self.client)["filled"])

    def test_the_log_lies_in_front_of_the_clip_and_its_frame(self):
        wait_for(lambda: ts.on_path(self.client, "/main/train-ai"), 10, "the train page")
        self.client.execute("for (let i = 0; i < 60; i++) window.handleDockerLogs('over the clip ' + i)")
        wait_for(lambda: self.client.execute("return !!document.querySelector('[data-testid=training-video]')"), 30,
                 "the clip")
        # The circle's centre and a point on its frame show the log's column.
        self.assertEqual(self.client.execute(LOG_IN_FRONT), [True, True])

    def test_the_clip_plays_on_the_page_runs_out_away_from_it_and_is_kept(self):
        clip = "document.querySelector('[data-testid=training-video]')"
        playing = f"const v = {clip}; return !!v && !v.paused && v.readyState >= 2 && v.currentTime"

        def advancing():
            first = self.client.execute(playing)
            time.sleep(0.3)
            later = self.client.execute(playing)
            return bool(first) and bool(later) and later != first

        wait_for(advancing, 20, "the clip to play")
        self.client.execute(f"window.__clip = {clip}")
        try:
            ts.go(self.client, "/main/settings")
            # Out of view with the page; stopped once it has run to its end.
            wait_for(lambda: self.client.execute("return window.__clip.getClientRects().length === 0"), 10,
                     "the clip out of view")
            wait_for(lambda: self.client.execute("return window.__clip.ended"), 10, "the clip to run out")
        finally:
            ts.go(self.client, "/main/train-ai")
            wait_for(lambda: self.client.execute("return !!document.querySelector('[data-testid=reward-history-button]')"),
                     20, "the train page")
        wait_for(lambda: self.client.execute(f"return {clip} === window.__clip"), 10, "the same clip back")
        wait_for(advancing, 10, "the clip to play on")
        self.client.execute("delete window.__clip")

    def test_the_ray_lights_turn_through_the_frames_of_their_picture(self):
        lights = "document.querySelector('[data-testid=ray-lights]')"
        # The picture is served and holds four frames of the lights' square.
        size = self.client.execute_async(f"""
            const done = arguments[arguments.length - 1];
            const url = getComputedStyle({lights}).backgroundImage.slice(5, -2);
            const image = new Image();
            image.onload = () => done([image.naturalWidth, image.naturalHeight]);
            image.onerror = () => done(null);
            image.src = url;""")
        self.assertEqual(size, [1664, 416])
        # Shown one after the other: the picture moves by whole frames.
        seen = set()
        deadline = time.monotonic() + 5
        while len(seen) < 4 and time.monotonic() < deadline:
            seen.add(self.client.execute(f"return getComputedStyle({lights}).backgroundPosition"))
            time.sleep(0.03)
        self.assertEqual(seen, {"0px 0px", "-416px 0px", "-832px 0px", "-1248px 0px"})

    def test_the_settings_switch_writes_and_removes_the_autostart_entry(self):
        entry = os.path.join(self.client.home, "config", "autostart")
        ts.go(self.client, "/main/settings")
        # The page's own switch: the profile popup has one too.
        switch = "document.querySelector('[role=switch][aria-label=\"Automatic start on system startup\"]')"
        wait_for(lambda: self.client.execute(f"return !!{switch}"), 20, "the settings page")
        self.assertNotEqual(ts.text_of(self.client, "[data-testid=device-id]"), "Unknown")
        self.assertEqual(self.client.execute(f"return {switch}.getAttribute('aria-checked')"), "false")
        self.client.execute(f"{switch}.click()")
        wait_for(lambda: self.client.execute(f"return {switch}.getAttribute('aria-checked')") == "true", 10, "switched on")
        self.assertTrue(os.listdir(entry))
        self.client.execute(f"{switch}.click()")
        wait_for(lambda: self.client.execute(f"return {switch}.getAttribute('aria-checked')") == "false", 10, "switched off")
        self.assertEqual(os.listdir(entry), [])
        ts.go(self.client, "/main/train-ai")


class Diagnosis(unittest.TestCase):
    """The warning button and the dialog follow a private engine going away and back."""

    @classmethod
    def setUpClass(cls):
        cls.engine_dir = tempfile.mkdtemp(prefix="zt-", dir="/tmp")
        cls.start_engine()
        cls.desktop_dir = tempfile.mkdtemp(prefix="desktop-")  # Docker Desktop counts as installed
        cls.net = Localnet(registry=False).start()
        cls.client = Client(env=ts.client_env(net=cls.net, extra={
            "DOCKER_HOST": f"unix://{cls.engine_dir}/docker.sock", "DOCKER_API_VERSION": "1.41",
            "DOCKER_DESKTOP_INSTALL_DIR": cls.desktop_dir, "TEST_JOB_LOOP_PERIODS": PERIODS})).start()
        ts.sign_in(cls.client, cls.net)

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.net.stop()
        subprocess.run(["sh", DOCKERD_FIXTURE, "stop", cls.engine_dir], capture_output=True, timeout=120)
        os.rmdir(cls.desktop_dir)

    @classmethod
    def start_engine(cls):
        subprocess.run(["sh", DOCKERD_FIXTURE, "start", cls.engine_dir], check=True, capture_output=True, timeout=120)

    def button_shown(self):
        return self.client.execute("return !!document.querySelector('[data-testid=diagnosis-button]')")

    def check(self, name):
        return self.client.execute(
            "const e = document.querySelector(arguments[0]); return e && [e.dataset.passed, e.innerText.trim()]",
            f"[data-testid=check-{name}]")

    def test_a_stopped_engine_shows_the_failing_check_until_it_runs_again(self):
        wait_for(lambda: not self.button_shown(), 40, "all checks passing with the engine running")

        subprocess.run(["sh", DOCKERD_FIXTURE, "stop", self.engine_dir], check=True, capture_output=True, timeout=120)
        wait_for(self.button_shown, 20, "the warning button")
        self.client.execute("document.querySelector('[data-testid=diagnosis-button]').click()")
        wait_for(lambda: self.check("running") == ["false", "Docker is not started\nStart Docker"], 10,
                 "the failing running check")
        self.assertEqual(self.check("internet"), ["true", "Internet reachable"])
        self.assertEqual(self.check("installed"), ["true", "Docker is installed"])
        self.assertEqual(ts.text_of(self.client, "[data-testid=diagnosis-summary]"),
                         "Please fix the problems above to continue using Zeva AI.")

        self.start_engine()
        wait_for(lambda: not self.button_shown(), 30, "the warning button to go")
        self.assertEqual(self.check("running"), ["true", "Docker is running"])
        self.assertEqual(ts.text_of(self.client, "[data-testid=diagnosis-summary]"), "Your system is ready to use Zeva AI.")
        self.client.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")


if __name__ == "__main__":
    unittest.main()
