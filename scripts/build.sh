#!/usr/bin/env bash
# Configures and builds the client and its tests in build/; the benchmarks
# too unless ZEVA_BENCH=OFF (the test command builds none), the tests unless
# ZEVA_TESTS=OFF. The libraries and the client are compiled file by file,
# which proves that each file compiles on its own, unless ZEVA_UNITY=ON (the
# test command's and the run command's choice: a few files at a time as one
# unit, about 30 % less time). ZEVA_LINE_DEBUG_INFO=ON compiles with -g1
# (functions and lines, enough for a backtrace) in place of the full -g;
# ZEVA_PAGE_TYPES=OFF builds the page without its type check first.
# Arguments name the targets to build instead of all (scripts/run.sh builds
# only ZEVA_AI, the client, and what it is made of, the page's bundle
# included, in a build folder of its own: see there).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/build_env.sh"
build=${ZEVA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
  -DZEVA_BENCH=${ZEVA_BENCH:-ON} -DZEVA_TESTS=${ZEVA_TESTS:-ON} -DCMAKE_UNITY_BUILD=${ZEVA_UNITY:-OFF} \
  -DZEVA_LINE_DEBUG_INFO=${ZEVA_LINE_DEBUG_INFO:-OFF} -DZEVA_PAGE_TYPES=${ZEVA_PAGE_TYPES:-ON} >/dev/null
cmake --build "$build" -j "$ZEVA_JOBS" ${1:+--target "$@"}
