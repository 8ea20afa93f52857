"""IPC round trip page -> native -> page for a synchronous command.

Runs the real client under Xvfb and times 10,000 sequential calls of
check_is_msix from inside the page with performance.now().
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from harness import Client  # noqa: E402

CALLS = int(os.environ.get("IPC_CALLS", "10000"))

# WebKit clamps performance.now() to whole milliseconds outside cross-origin
# isolation, so single calls are timed in batches of ten (median and p99 of
# the per-call average of a batch), and single-call samples tell how many
# calls took longer than a millisecond (a sample of two ticks or more can
# only come from a call longer than 1 ms).
SCRIPT = """
const done = arguments[arguments.length - 1];
const calls = arguments[0];
const call = () => window.__zeva_ipc.invoke("check_is_msix", {});
(async () => {
  for (let i = 0; i < 200; i++) await call();
  const batch = 10, batches = new Float64Array(calls / batch);
  const begin = performance.now();
  for (let b = 0; b < batches.length; b++) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) await call();
    batches[b] = (performance.now() - start) / batch;
  }
  const total = performance.now() - begin;
  let overOneMs = 0;
  for (let i = 0; i < calls; i++) {
    const start = performance.now();
    await call();
    if (performance.now() - start >= 2) overOneMs++;
  }
  batches.sort();
  done({ calls, mean_ms: total / calls, median_ms: batches[Math.floor(batches.length / 2)],
         p99_ms: batches[Math.floor(batches.length * 0.99)], share_over_1ms: overOneMs / calls });
})();
"""

with Client() as client:
    result = client.execute_async(SCRIPT, CALLS, timeout=300)
    print(json.dumps(result))
