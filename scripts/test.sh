#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, service-backed
# (a private dockerd, a local registry and HTTPS servers on 127.0.0.1) and
# end-to-end (the real client under Xvfb, driven by WebKitWebDriver); then the
# Windows files through the mingw-w64 cross compiler (syntax and types); then
# the same native tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer with every fuzz target for a short while and the
# end-to-end tests of quitting, jobs, pulls, sign-in and the plug-ins against
# that build's client, and the concurrent ones under ThreadSanitizer.
# ZEVA_JOBS sets the parallel jobs (scripts/build_env.sh). Arguments go to the
# first ctest run. The main tree is a unity build here (scripts/build.sh), and
# each fuzz target runs for ZEVA_FUZZ_SECONDS, 5 by default here
# (scripts/fuzz.sh runs the long campaigns).
#
# The two sanitizer trees are compiled while the page's, localnet's and the
# first native tests run, at the lowest CPU priority: they take the time the
# end-to-end tests spend waiting on the client and the services, and give the
# processor back to the tests whenever those need it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/build_env.sh"
"$here/scripts/setup.sh" test
export ZEVA_FUZZ_SECONDS=${ZEVA_FUZZ_SECONDS:-5}
ZEVA_BENCH=OFF ZEVA_UNITY=ON "$here/scripts/build.sh"

sanitizer_log=$(mktemp "${TMPDIR:-/tmp}/zeva-sanitizer-builds.XXXXXX")
# setsid gives the builds a scheduling group of their own (where the kernel
# groups by session), whose weight nice alone does not lower: the group's own
# nice value is set too.
setsid nice -n 19 bash -c 'echo 19 2>/dev/null >/proc/self/autogroup
  "$1" build address && "$1" build thread' _ "$here/scripts/sanitize.sh" >"$sanitizer_log" 2>&1 &
sanitizer_builds=$!
# Its own session, so an early end of this script stops the whole build.
stop_sanitizer_builds() { kill -- "-$sanitizer_builds" 2>/dev/null || true; }
trap stop_sanitizer_builds EXIT

# The fast check first (format, lint, types, unit tests): a red one ends the
# run before the long tests.
"$here/scripts/check.sh"

# The check ran the type checks and both unit suites; what is left runs here.
(cd "$here/ui" && npx vitest run --config vitest.integration.config.ts)
(cd "$here/localnet" && npm test)
ctest --test-dir "${ZEVA_BUILD_DIR:-$here/build}" --output-on-failure -j "$ZEVA_JOBS" -LE '^unit$' "$@"
"$here/scripts/check-windows.sh"

if ! wait "$sanitizer_builds"; then
  cat "$sanitizer_log"
  echo "test.sh: a sanitizer build failed" >&2
  exit 1
fi
trap - EXIT
rm -f "$sanitizer_log"
"$here/scripts/sanitize.sh" address
"$here/scripts/sanitize.sh" thread
