#!/usr/bin/env bash
# run_target.sh <fuzz binary> <seed folder> [libFuzzer options...]
# Runs one fuzz target from its seeds. New inputs go to a scratch folder, so
# the seeds in the repository never change; a crashing input is kept in
# $ZEVA_FUZZ_ARTIFACTS (default: the scratch folder's crashes/) and printed.
set -euo pipefail
target=$1 seeds=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/zeva-fuzz.XXXXXX")
artifacts=${ZEVA_FUZZ_ARTIFACTS:-$work/crashes}
mkdir -p "$work/corpus" "$artifacts"
trap 'rm -rf "$work/corpus"' EXIT
status=0
"$target" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$work/corpus" "$seeds" || status=$?
if [ "$status" -ne 0 ]; then
  for f in "$artifacts"/*; do
    [ -f "$f" ] || continue
    echo "failing input $f:"; od -A d -c "$f" | head -40
  done
fi
exit "$status"
