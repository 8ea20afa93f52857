"""Reading what reached localnet's crash-report and analytics collectors, and
causing a render failure in the running page from outside."""

import json

from harness import wait_for

# Dispatches a state update whose updater throws to the first component
# under the root error boundary that holds state: React runs the updater
# while rendering, so the failure is a render failure like any other.
RENDER_FAILURE = """
const marker = new Error(arguments[0]);
const root = document.getElementById("root");
const key = Object.keys(root).find((k) => k.startsWith("__reactContainer$"));
function stateDispatch(fiber) {
  for (let hook = fiber.memoizedState; hook && typeof hook === "object"; hook = hook.next) {
    const queue = hook.queue;
    if (!queue || typeof queue.dispatch !== "function" || typeof queue.lastRenderedReducer !== "function") continue;
    try { queue.lastRenderedReducer(0, () => { throw marker; }); } catch (e) { if (e === marker) return queue.dispatch; }
  }
  return null;
}
function find(fiber, inside) {
  for (; fiber; fiber = fiber.sibling) {
    const boundary = fiber.tag === 1 && fiber.stateNode && typeof fiber.stateNode.resetErrorBoundary === "function";
    if (inside && fiber.tag === 0) {
      const dispatch = stateDispatch(fiber);
      if (dispatch) return dispatch;
    }
    const found = find(fiber.child, inside || boundary);
    if (found) return found;
  }
  return null;
}
const dispatch = find(root[key], false);
if (!dispatch) return false;
dispatch(() => { throw marker; });
return true;
"""


def report_events(net, since=0):
    """The error and message events of every envelope (not the traces)."""
    out = []
    for report in net.reports(since):
        for item in report["items"]:
            if item["header"].get("type") == "event":
                out.append(item["payload"])
    return out


def report_items(net, kind):
    return [item["payload"] for r in net.reports() for item in r["items"] if item["header"].get("type") == kind]


def wait_for_event(net, predicate, what, timeout=20):
    found = []

    def check():
        found[:] = [e for e in report_events(net) if predicate(e)]
        return bool(found)

    wait_for(check, timeout, what)
    return found


def hits(net, name=None):
    return [h for h in net.events() if name is None or h["en"] == name]


def assert_no_secrets(test, net, secrets):
    """Nothing that arrived at either collector holds one of the secrets."""
    everything = json.dumps(net.reports()) + json.dumps(net.events())
    for secret in secrets:
        if secret:
            test.assertNotIn(secret, everything)
