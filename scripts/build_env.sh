# Sourced by the build scripts. ZEVA_JOBS: parallel compile and test jobs
# (default: the cores this process may run on, so `taskset -c 0,1` gives 2).
# Compiled objects are reused across runs and clones on the same machine
# through ccache, its folder outside the clone: CCACHE_DIR if set, else
# /var/cache/zeva-ccache when writable, else ~/.cache/zeva-ccache. Paths are
# hashed relative to the clone, so another clone's objects are hits too.
ZEVA_JOBS=${ZEVA_JOBS:-$(nproc)}
if command -v ccache >/dev/null; then
  if [ -z "${CCACHE_DIR:-}" ]; then
    if mkdir -p /var/cache/zeva-ccache 2>/dev/null && [ -w /var/cache/zeva-ccache ]; then
      CCACHE_DIR=/var/cache/zeva-ccache
    else
      CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/zeva-ccache
    fi
  fi
  export CCACHE_DIR CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=true
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
. "$(dirname "${BASH_SOURCE[0]}")/node_env.sh"
