#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, service-backed
# (a private dockerd, a local registry and HTTPS servers on 127.0.0.1) and
# end-to-end (the real client under Xvfb, driven by WebKitWebDriver); then the
# same native tests again under AddressSanitizer + UndefinedBehaviorSanitizer
# with every fuzz target for a short while, and the concurrent ones under
# ThreadSanitizer. Arguments go to the first ctest run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
(cd "$here/ui" && npx tsc --noEmit -p tsconfig.node.json && npx vitest run && npx vitest run --config vitest.integration.config.ts)
(cd "$here/localnet" && npm test)
ctest --test-dir "${ZEVA_BUILD_DIR:-$here/build}" --output-on-failure -j "$(nproc)" "$@"
"$here/scripts/sanitize.sh" address
"$here/scripts/sanitize.sh" thread
