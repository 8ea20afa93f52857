#!/usr/bin/env bash
# fuzz.sh [executions] [target ...]
# The long fuzz run: builds every fuzz target (build-asan/, as sanitize.sh
# address does) and runs each for the given number of executions (default
# 10,000,000), as many at once as there are cores. Logs and any failing input
# go to build-asan/fuzz-runs/<target>/; a table of executions, time and result
# closes the run. Exits non-zero when any target failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVA_ASAN_BUILD_DIR:-$here/build-asan}
runs=${1:-10000000}
shift || true
"$here/scripts/setup.sh"
. "$here/scripts/build_env.sh"
"$here/scripts/configure-asan.sh" "$build"
cmake --build "$build" -j "$ZEVA_JOBS" --target fuzz_targets
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/tests/fuzz/fuzz_*.seeds; do f=${f%.seeds}; targets+=("${f##*/fuzz_}"); done
fi
out=$build/fuzz-runs
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Fresh heap pages (their page faults and fill) took most of each execution's
# time: a 16 MiB quarantine, still far more than one execution allocates, and
# no fill of new blocks make the targets two to three times faster.
export ASAN_OPTIONS=quarantine_size_mb=16:max_malloc_fill_size=0

one() {
  local name=$1 dir=$out/$1
  rm -rf "$dir"; mkdir -p "$dir"
  local start=$SECONDS status=0
  local options
  mapfile -t options <"$build/tests/fuzz/fuzz_$name.options"
  local seeds
  seeds=$(cat "$build/tests/fuzz/fuzz_$name.seeds")
  ZEVA_FUZZ_ARTIFACTS=$dir "$here/tests/fuzz/run_target.sh" "$build/tests/fuzz/fuzz_$name" \
    "$seeds" -runs="$runs" "${options[@]}" >"$dir/log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$dir/result"
}
export -f one
export here build out runs
printf '%s\n' "${targets[@]}" | xargs -P "$ZEVA_JOBS" -I{} bash -c 'one {}'

failed=0
printf '%-20s %14s %8s %10s  %s\n' target executions seconds exec/s result
for name in "${targets[@]}"; do
  read -r status seconds <"$out/$name/result"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name/log" | tail -1)
  rate=$(( ${execs:-0} / (seconds > 0 ? seconds : 1) ))
  verdict=clean
  if [ "$status" -ne 0 ]; then verdict="FAILED (see $out/$name)"; failed=1; fi
  printf '%-20s %14s %8s %10s  %s\n' "$name" "${execs:-?}" "$seconds" "$rate" "$verdict"
done
exit "$failed"
