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
# first ctest run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/build_env.sh"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
(cd "$here/ui" && npx tsc --noEmit -p tsconfig.node.json && npx vitest run && npx vitest run --config vitest.integration.config.ts)
(cd "$here/localnet" && npm test)
ctest --test-dir "${ZEVA_BUILD_DIR:-$here/build}" --output-on-failure -j "$ZEVA_JOBS" "$@"
"$here/scripts/check-windows.sh"
"$here/scripts/sanitize.sh" address
"$here/scripts/sanitize.sh" thread
