#!/usr/bin/env bash
# Builds the native half with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs the unit, integration and engine tests there. Any
# finding stops the test that hit it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVA_ASAN_BUILD_DIR:-$here/build-asan}
"$here/scripts/setup.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L 'unit|integration|docker' "$@"
