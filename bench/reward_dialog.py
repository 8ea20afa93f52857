#!/usr/bin/python3
"""How long the reward history dialog takes to open with a long history, in
the real client against localnet: the member's history is 1,000 rewarded jobs
over 60 days (a chart of 60 days), and the time runs from the click on the
history button to the first frame after every row and the chart's bars are in
the document (the table's rows in view, with the whole list's length), and,
where the loading animation shows, to the first frame after it is in the
document. The dialog asks for the history only once it is open: a first open
shows the loading animation over the chart built out of sight while the
page was idle, then the record as it arrives; a reopen shows what the query
cache holds (and fetches it again behind it). The first open comes as soon
as the train page is there; then the page is loaded again and the dialog
opened a first time once the page has settled (3 s after it is there). The
first install's welcome counts as dismissed. Run it a few times for several
first opens.

    ZEVA_BUILD_DIR=build bench/reward_dialog.py [reopens] [rows] [days]

Prints one JSON object (medians and every run, in ms). Goals: a first open
<= 400 ms, a reopen <= 150 ms."""

import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import train_session as ts  # noqa: E402
from harness import Client, wait_for  # noqa: E402
from localnet import Localnet  # noqa: E402

OPEN = """
const done = arguments[arguments.length - 1];
const rows = arguments[0];
let started = 0;
let loading = null;
const check = () => {
  // The table puts only the rows in view in the document and tells the
  // length of the whole list (a table without that count has every row in).
  const table = document.querySelector('[data-testid=history-table]');
  const shown = document.querySelectorAll('[data-testid=history-row]').length;
  const listed = table?.hasAttribute('aria-rowcount') ? Number(table.getAttribute('aria-rowcount')) - 1 : shown;
  const bars = document.querySelectorAll('[data-testid=history-chart] .recharts-bar-rectangle').length;
  // A closed dialog stays in the document, out of sight.
  const body = document.querySelector('[data-testid=history-body]');
  const inSight = !!body && getComputedStyle(body).visibility === 'visible';
  if (inSight && loading === null && body.querySelector('[role=progressbar]')) {
    loading = -1;
    requestAnimationFrame(() => (loading = performance.now() - started));
  }
  if (inSight && listed >= rows && shown > 0 && bars > 0) {
    const inDocument = performance.now() - started;
    requestAnimationFrame(() => done([inDocument, performance.now() - started, loading]));
  }
  else requestAnimationFrame(check);
};
const start = () => {
  const button = document.querySelector('[data-testid=reward-history-button]');
  if (!button) return requestAnimationFrame(start);
  started = performance.now();
  button.click();
  requestAnimationFrame(check);
};
start();
"""

# When each open's rows and bars were all in the document, before the frame;
# when its loading animation was drawn (None: it did not show).
IN_DOCUMENT = []
LOADING = []

CLOSE = "document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))"


def open_ms(client, rows):
    in_document, ms, loading = client.execute_async(OPEN, rows, timeout=30)
    IN_DOCUMENT.append(in_document)
    LOADING.append(None if loading is None or loading < 0 else round(loading, 1))
    client.execute(CLOSE)
    wait_for(lambda: client.execute(
        "const b = document.querySelector('[data-testid=history-body]'); return !b || getComputedStyle(b).visibility === 'hidden'"),
        10, "the dialog to close")
    return ms

SETTLE_SECONDS = 3


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    days = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    net = Localnet(registry=False).start()
    client = Client(env=ts.client_env(net)).start()
    try:
        member = net.members[0]["accountId"]
        net.set_history(member, rows, days)
        # The first install's welcome lies over the train page until it is
        # dismissed; a member cannot reach the history button under it.
        ts.dismiss_welcome(client)
        ts.sign_in(client, net, member)
        first = open_ms(client, rows)
        again = [open_ms(client, rows) for _ in range(rounds)]
        # A first open of a page that has settled, as a member who looks at
        # the page before reaching for the button makes it.
        client.execute("location.reload()")
        wait_for(lambda: ts.on_path(client, "/main/train-ai"), 30, "the train page")
        time.sleep(SETTLE_SECONDS)
        settled = open_ms(client, rows)
        print(json.dumps({
            "rows": rows,
            "days": days,
            "first_open_ms": round(first, 1),
            "first_open_after_settling_ms": round(settled, 1),
            "first_open_loading_shown_ms": LOADING[0],
            "first_open_after_settling_loading_shown_ms": LOADING[-1],
            "reopen_ms_median": round(statistics.median(again), 1),
            "reopen_ms": [round(m, 1) for m in again],
            "in_document_ms": [round(m, 1) for m in IN_DOCUMENT],
            "loading_shown_ms": LOADING,
            "load_average": os.getloadavg()[0],
        }))
    finally:
        client.stop()
        net.stop()


if __name__ == "__main__":
    main()
