#!/usr/bin/env bash
# sanitize.sh [build] address|thread [ctest arguments...]
#
# address: builds the native half with clang, AddressSanitizer,
#   UndefinedBehaviorSanitizer and libFuzzer coverage in build-asan/, then runs
#   the unit, integration and engine tests and every fuzz target for
#   ZEVA_FUZZ_SECONDS (default 10) each, then the end-to-end tests of quitting,
#   jobs, pulls, sign-in and the plug-ins against the client of that build.
# thread: builds the tests whose code runs on several threads at once (the
#   target concurrency_tests) with ThreadSanitizer in build-tsan/ and runs them.
# Any finding fails the test that hit it. With "build" first, only the build
# is made (scripts/test.sh compiles both trees while the other tests run).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
if [ "${1:-}" = build ]; then
  build_only=true
  shift
fi
mode=${1:?usage: sanitize.sh [build] address|thread [ctest arguments...]}
shift
"$here/scripts/setup.sh"
. "$here/scripts/build_env.sh"
jobs=$ZEVA_JOBS

case "$mode" in
address)
  build=${ZEVA_ASAN_BUILD_DIR:-$here/build-asan}
  "$here/scripts/configure-asan.sh" "$build"
  cmake --build "$build" -j "$jobs"
  $build_only && exit 0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L 'unit|integration|docker|fuzz' "$@"
  # GTK and WebKit are not instrumented and keep their caches until exit, so
  # leak checks are off for the client; one UBSan check is suppressed for
  # calls from JavaScriptCore (tests/ubsan_e2e.supp, with its reason). A report ends the client at once; it
  # goes to a log file, and any log fails the run even when the test did not
  # notice the client's end. The logs are shown when a test failed too: a
  # client that a report ended is a window or an answer that never came.
  logs=$build/asan-e2e
  rm -rf "$logs"
  mkdir -p "$logs"
  e2e_status=0
  ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:log_path=$logs/report" \
    UBSAN_OPTIONS="$UBSAN_OPTIONS:suppressions=$here/tests/ubsan_e2e.supp:log_path=$logs/report" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    -R '^e2e\.(foundation|docker|account|plugins)$' "$@" || e2e_status=$?
  if compgen -G "$logs/report.*" >/dev/null; then
    cat "$logs"/report.*
    echo "sanitize.sh: AddressSanitizer reported in the end-to-end tests (logs in $logs)" >&2
    exit 1
  fi
  exit "$e2e_status"
  ;;
thread)
  build=${ZEVA_TSAN_BUILD_DIR:-$here/build-tsan}
  # Line tables are the only debug information a report's stack needs; a
  # unity build, as in the address tree.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_UNITY_BUILD=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
  cmake --build "$build" -j "$jobs" --target concurrency_tests
  $build_only && exit 0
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
