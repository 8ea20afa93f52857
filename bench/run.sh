#!/usr/bin/env bash
# Runs the benchmarks against a built tree (scripts/build.sh) and prints one
# JSON line or table per benchmark. Not part of the test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVA_BUILD_DIR:-$here/build}
export ZEVA_BUILD_DIR=$build NO_AT_BRIDGE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1

echo "== IPC round trip (sync command, 10,000 calls)"
python3 "$here/bench/ipc_roundtrip.py"
echo "== push throughput (200,000 lines from a worker thread)"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/bench/push_throughput" 200000
echo "== start-up and memory"
python3 "$here/bench/startup.py"
echo "== system information"
"$build/bench/system_info/system_info_bench"
"$build/bench/system_info/system_info_idle" 60
echo "== job loop (page overhead per job, a burst of orders, a flooding container)"
python3 "$here/bench/job_loop.py"
