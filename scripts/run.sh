#!/usr/bin/env bash
# Installs what is missing, builds, and runs the client; under Xvfb when there
# is no display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
client=${ZEVA_BUILD_DIR:-$here/build}/src/ZEVA_AI
export NO_AT_BRIDGE=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$client" "$@"
fi
exec "$client" "$@"
