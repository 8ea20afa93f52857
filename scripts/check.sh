#!/usr/bin/env bash
# The fast check, on an already built tree (scripts/build.sh): the format
# check (clang-format over src/ and tests/, Prettier in ui/ and localnet/),
# the linters (ESLint in ui/ and localnet/), both type checks, the native unit
# tests (CTest label `unit`) and the page's unit tests. Every step runs; the
# check fails when one of them did, and names it.
#
# ZEVA_CHECK_STYLE=0 leaves out the format and lint steps (for a quick run
# while a change is being shaped). ZEVA_CHECK_TIDY=1 adds clang-tidy over
# src/ (build/compile_commands.json); it takes far longer than the rest, so it
# is not part of the default check. ZEVA_JOBS sets the parallel test jobs.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/node_env.sh"
build=${ZEVA_BUILD_DIR:-$here/build}
jobs=${ZEVA_JOBS:-$(nproc)}
style=${ZEVA_CHECK_STYLE:-1}
tidy=${ZEVA_CHECK_TIDY:-0}

if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "check.sh: no built tree in $build; run scripts/build.sh first" >&2
  exit 2
fi

failed=()
step() {
  local name=$1
  shift
  local started=$SECONDS
  echo "== $name"
  if "$@"; then
    echo "== $name: passed ($((SECONDS - started)) s)"
  else
    echo "== $name: FAILED ($((SECONDS - started)) s)"
    failed+=("$name")
  fi
}

native_sources() {
  git -C "$here" ls-files -z -- 'src/*.cpp' 'src/*.hpp' 'src/*.h' 'tests/*.cpp' 'tests/*.hpp' 'tests/*.h'
}
clang_format_check() {
  cd "$here" && native_sources | xargs -0 -n 40 -P "$jobs" clang-format --dry-run --Werror
}
clang_tidy_check() {
  cd "$here" && git ls-files -z -- 'src/*.cpp' | xargs -0 -n 8 -P "$jobs" clang-tidy -p "$build" --quiet
}
in_ui() { (cd "$here/ui" && "$@"); }
in_localnet() { (cd "$here/localnet" && "$@"); }

if [ "$style" = 1 ]; then
  step "clang-format (src, tests)" clang_format_check
  step "Prettier (ui)" in_ui npx prettier --check --log-level warn .
  step "Prettier (localnet)" in_localnet npx prettier --check --log-level warn .
  step "ESLint (ui)" in_ui npx eslint --max-warnings 0 .
  step "ESLint (localnet)" in_localnet npx eslint --max-warnings 0 .
fi
if [ "$tidy" = 1 ]; then
  step "clang-tidy (src)" clang_tidy_check
fi
step "type check (ui)" in_ui npm run -s typecheck
step "type check (localnet)" in_localnet npm run -s typecheck
step "native unit tests" ctest --test-dir "$build" -L unit -j "$jobs" --output-on-failure --no-tests=error
step "page unit tests" in_ui npx vitest run --reporter=dot --pool=threads

if [ "${#failed[@]}" -gt 0 ]; then
  printf 'check.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "check.sh: all passed"
