"""Screens of the train page, its dialogs and the settings page.

capture(session, shoot): session.client (a started harness Client) and
session.localnet (the started localnet helper); shoot(name) writes the
window as it is now. The member is signed in through the record store as in
test_train.py. The running and waiting jobs come from localnet's job socket;
they appear when the client's engine holds the default model's image."""

import os
import subprocess
import time

import train_session as ts
from harness import wait_for


def _pull_default_model(net):
    """The running job needs the default model's image in the client's engine."""
    if not os.environ.get("DOCKER_HOST"):
        return
    subprocess.run(["docker", "pull", net.model(net.info["defaultModelId"])["dockerName"]], capture_output=True,
                   timeout=180, check=False)


def _count(client, test_id):
    return client.execute(f"return document.querySelectorAll('[data-testid={test_id}]').length")


def _escape(client):
    client.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")
    time.sleep(0.5)


def capture(session, shoot):
    client, net = session.client, session.localnet
    if not ts.on_path(client, "/main/train-ai"):
        try:
            ts.go(client, "/main/train-ai")
        except TimeoutError:
            pass
        if not ts.on_path(client, "/main/train-ai"):
            ts.sign_in(client, net)
    time.sleep(3)  # the panel's first facts, the clip's first frames, a few radar dots
    shoot("train_idle")

    # A running job with two waiting behind it.
    _pull_default_model(net)
    try:
        wait_for(lambda: any(s["models"] for s in net.sockets("job")), 30, "the job socket's register")
    except TimeoutError:
        pass
    for _ in range(3):
        net.send_order(kind="inline", steps=40, stepMs=400, reward=1.25)
    try:
        wait_for(lambda: _count(client, "job-progress") > 0, 60, "the running job")
        wait_for(lambda: _count(client, "pending-job") >= 2 or _count(client, "job-progress") == 0, 10, "waiting jobs")
        time.sleep(2)
        shoot("train_running_job")
        shoot("train_waiting_jobs")
    except TimeoutError:
        shoot("train_running_job")

    client.execute("document.querySelector('[data-testid=reward-history-button]').click()")
    try:
        wait_for(lambda: _count(client, "history-row") > 0, 20, "the history rows")
    except TimeoutError:
        pass
    time.sleep(1.5)  # the bars' entry animation
    shoot("train_history_dialog")
    _escape(client)

    if _count(client, "diagnosis-button") > 0:
        client.execute("document.querySelector('[data-testid=diagnosis-button]').click()")
        time.sleep(0.8)
        shoot("train_diagnosis_dialog")
        _escape(client)

    ts.go(client, "/main/settings")
    wait_for(lambda: _count(client, "device-id") > 0, 20, "the settings page")
    shoot("settings_page")
    ts.go(client, "/main/train-ai")
