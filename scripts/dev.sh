#!/usr/bin/env bash
# A development run: the page from Vite's development server on
# 127.0.0.1:1420 with hot reload (edits under ui/ show at once), in a client
# built with the CMake option ZEVA_DEV_SERVER in build-dev/ (a release build
# never loads from the server). Otherwise as scripts/run.sh: the same
# settings, services and arguments. Vite is stopped when the client exits.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVA_BUILD_DIR:-$here/build-dev}
"$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DZEVA_DEV_SERVER=ON >/dev/null
origin=$(sed -n 's/^ZEVA_DEV_SERVER_URL:STRING=//p' "$build/CMakeCache.txt")
port=${origin##*:}

(cd "$here/ui" && exec node_modules/.bin/vite --host 127.0.0.1 --port "$port" --strictPort --clearScreen false) &
vite_pid=$!
trap 'kill -TERM "$vite_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do
  curl -fs --max-time 1 -o /dev/null "http://127.0.0.1:$port/" && break
  if ! kill -0 "$vite_pid" 2>/dev/null; then
    echo "The development server did not start (is port $port taken?)" >&2
    exit 1
  fi
  sleep 0.1
done

ZEVA_RUN_BUILD_DIR=$build "$here/scripts/run.sh" "$@"
