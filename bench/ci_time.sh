#!/usr/bin/env bash
# ci_time.sh [cores] [cold|warm|both]: the test command (.ci/run) on a clean
# clone of this checkout's HEAD, pinned to the first `cores` cores (default 2:
# taskset -c 0,1) with as many build and test jobs. Debian and npm packages
# must already be installed (the clone gets this checkout's ui/node_modules as
# hard links, so nothing is downloaded). "cold" starts from an empty compile
# cache, "warm" runs a second clean clone against the cache the cold run
# filled; both by default. Prints the wall time of each and keeps the logs in
# the work folder ($ZEVA_CI_TIME_DIR, default a new folder under /tmp), and
# the run's compile-cache figures: a warm run of an unchanged commit should
# compile nothing (every compilation a hit).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-2}
which=${2:-both}
work=${ZEVA_CI_TIME_DIR:-$(mktemp -d /tmp/zeva-ci-time.XXXXXX)}
mkdir -p "$work"
cpus=$(seq -s, 0 $((cores - 1)))
cache=$work/ccache

run() {
  local name=$1 clone=$work/$1
  rm -rf "$clone"
  git clone -q --no-hardlinks "$here" "$clone"
  cp -al "$here/ui/node_modules" "$clone/ui/node_modules"
  CCACHE_DIR=$cache ccache -z >/dev/null
  local start=$SECONDS status=0
  (cd "$clone" && CCACHE_DIR=$cache ZEVA_JOBS=$cores taskset -c "$cpus" .ci/run) \
    >"$work/$name.log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  printf '%-5s %d cores: %d min %02d s, exit %d (log %s)\n' "$name" "$cores" $((took / 60)) \
    $((took % 60)) "$status" "$work/$name.log"
  CCACHE_DIR=$cache ccache -s | grep -E '^ *(Hits|Misses):' | sed "s/^ */$name compile cache: /"
  # The clone's builds are large; the cache and the log are what is kept.
  rm -rf "$clone"
  return "$status"
}

case "$which" in
cold) rm -rf "$cache"; run cold ;;
warm) run warm ;;
both) rm -rf "$cache"; run cold; run warm ;;
*) echo "ci_time.sh: cold, warm or both" >&2; exit 2 ;;
esac
