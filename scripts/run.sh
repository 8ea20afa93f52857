#!/usr/bin/env bash
# Installs what is missing for running (scripts/setup.sh run: no test
# tools), builds the client (its target alone: no tests, no benchmarks), and
# runs it; under Xvfb when there is no display. The client is built for
# running: a unity build with -g1 (functions and lines, enough for a
# backtrace), the page without its type check (the checks run it), in
# build-run/ (ZEVA_RUN_BUILD_DIR) so that it and the developer's build/
# (scripts/build.sh) do not rebuild each other; the page's bundle is built
# beside the native compile.
#
# With settings/settings.env the client runs against the services it names
# and nothing else is started. Without it, the client runs against localnet
# (the local stand-in of the network, localnet/) on 127.0.0.1: localnet and
# its registry are started first, the demo member's sign-in is printed, and a
# private Docker engine is started when none answers and this user may start
# one. Everything started here is stopped when the client exits.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" run
. "$here/scripts/node_env.sh"
export ZEVA_BUILD_DIR=${ZEVA_RUN_BUILD_DIR:-$here/build-run}
ZEVA_TESTS=OFF ZEVA_BENCH=OFF ZEVA_UNITY=ON ZEVA_LINE_DEBUG_INFO=ON ZEVA_PAGE_TYPES=OFF \
  "$here/scripts/build.sh" ZEVA_AI
client=$ZEVA_BUILD_DIR/src/ZEVA_AI
export NO_AT_BRIDGE=1

run_client() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x900x24" "$client" "$@"
  else
    "$client" "$@"
  fi
}

if [ -f "$here/settings/settings.env" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x900x24" "$client" "$@"
  fi
  exec "$client" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zeva-run-XXXXXX")
localnet_pid=""
engine_dir=""
cleanup() {
  if [ -n "$localnet_pid" ] && kill -0 "$localnet_pid" 2>/dev/null; then
    kill -TERM "$localnet_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$localnet_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$localnet_pid" 2>/dev/null || true
  fi
  if [ -n "$engine_dir" ]; then
    sh "$here/tests/docker/dockerd_fixture.sh" stop "$engine_dir" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Whether the engine answers, else what failed and what helps
# (scripts/engine_probe.py says it as the client will).
if engine_note=$(python3 "$here/scripts/engine_probe.py"); then
  echo "$engine_note"
elif [ "$(id -u)" -eq 0 ] && command -v dockerd >/dev/null; then
  engine_dir="$work/engine"
  echo "${engine_note%%$'\n'*}"
  echo "Starting a private Docker engine in $engine_dir ..."
  if sh "$here/tests/docker/dockerd_fixture.sh" start "$engine_dir"; then
    export DOCKER_HOST="unix://$engine_dir/docker.sock"
    export DOCKER_API_VERSION=${DOCKER_API_VERSION:-1.41}
  else
    engine_dir=""
    echo "The private Docker engine did not start; the client starts without one." >&2
  fi
else
  {
    echo "$engine_note"
    echo "The client starts anyway; jobs and model installs wait for the engine."
  } >&2
fi

echo "Starting localnet (the local stand-in of the network) ..."
"$here/localnet/bin/localnet" --dir "$work/localnet" --env-out "$work/client.env" --info-file "$work/info.json" \
  --auto-jobs --order-every 60 --exit-with-parent --quiet >"$work/localnet.log" 2>&1 &
localnet_pid=$!
for _ in $(seq 1 900); do
  [ -f "$work/info.json" ] && break
  if ! kill -0 "$localnet_pid" 2>/dev/null; then
    echo "localnet did not start; its log:" >&2
    cat "$work/localnet.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -f "$work/info.json" ]; then
  echo "localnet did not start within 90 s; its log:" >&2
  cat "$work/localnet.log" >&2
  exit 1
fi

python3 - "$work/info.json" <<'PY'
import json, sys
info = json.load(open(sys.argv[1]))
member = info["members"][0]
control = info["urls"]["control"]
print(f"""
localnet is running on 127.0.0.1 (network API {info["urls"]["http"]}).
Sign in with e-mail {member["email"]} or phone {member["phone"]}, password {member["password"]}.
To sign in by QR code instead, show the code and then run:
  curl -s -X POST {control}/qr/scan
Jobs arrive once the default model is installed and auto-run is on: through the
start-job poll, and every 60 s on the job socket for each installed model type.
""")
PY

while IFS= read -r line; do
  [ -n "$line" ] && export "${line?}"
done <"$work/client.env"

set +e
run_client "$@"
status=$?
set -e
exit "$status"
