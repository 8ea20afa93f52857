#!/usr/bin/env bash
# sanitize.sh address|thread [ctest arguments...]
#
# address: builds the native half with clang, AddressSanitizer,
#   UndefinedBehaviorSanitizer and libFuzzer coverage in build-asan/, then runs
#   the unit, integration and engine tests and every fuzz target for
#   ZEVA_FUZZ_SECONDS (default 10) each.
# thread: builds the tests whose code runs on several threads at once (the
#   target concurrency_tests) with ThreadSanitizer in build-tsan/ and runs them.
# Any finding fails the test that hit it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:?usage: sanitize.sh address|thread [ctest arguments...]}
shift
"$here/scripts/setup.sh"
jobs=$(nproc)

case "$mode" in
address)
  build=${ZEVA_ASAN_BUILD_DIR:-$here/build-asan}
  "$here/scripts/configure-asan.sh" "$build"
  cmake --build "$build" -j "$jobs"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L 'unit|integration|docker|fuzz' "$@"
  ;;
thread)
  build=${ZEVA_TSAN_BUILD_DIR:-$here/build-tsan}
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
  cmake --build "$build" -j "$jobs" --target concurrency_tests
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp"
  # Test binaries outside concurrency_tests are not built here; CTest lists
  # each of them as <name>_NOT_BUILT.
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L 'unit|integration|docker' \
    -E '_NOT_BUILT$' "$@"
  ;;
*)
  echo "sanitize.sh: unknown mode $mode (address or thread)" >&2
  exit 2
  ;;
esac
