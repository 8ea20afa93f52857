#!/usr/bin/env bash
# configure-asan.sh <build dir>: configures an optimised (-O2 -g) clang build
# with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer coverage, fuzz
# targets included. Optimised because the fuzz targets run from this build and
# an unoptimised one is several times slower per input. Line tables are the
# only debug information: they are all a report's stack needs, and full
# debug information is a large share of this tree's compile time. The files
# of each target are compiled a few at a time as one unit (a unity build): the
# tree is built whole, never file by file, and so in about half the time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: configure-asan.sh <build dir>}
# clang 14 cannot emit the function sanitizer's prefix data for coroutine
# frames ("Cannot represent a difference across sections"), so that one check
# of -fsanitize=undefined stays off.
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function"
flags="$flags -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZEVA_FUZZ=ON -DZEVA_FUZZ_SECONDS="${ZEVA_FUZZ_SECONDS:-10}" -DZEVA_BENCH=OFF >/dev/null
