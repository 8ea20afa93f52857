#!/usr/bin/env bash
# check-windows.sh [build dir]: compiles every *_windows.cpp with the mingw-w64
# cross compiler (Debian's g++-mingw-w64-x86-64-posix), syntax and types only:
# the Windows SDK libraries are not linked. Header-only libraries the files use
# (Boost, nlohmann::json) are taken from the host through a folder that holds
# only them, so no host C library header can stand in for a Windows one.
# Fails when any file does not compile.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZEVA_BUILD_DIR:-$here/build}}
compiler=${ZEVA_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
headers=$build/windows-check/include
mkdir -p "$headers"
ln -sfn /usr/include/boost "$headers/boost"
ln -sfn /usr/include/nlohmann "$headers/nlohmann"

jobs=${ZEVA_JOBS:-$(nproc)}
check_one() {
  if ! "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Wno-missing-field-initializers \
      -DUNICODE -D_UNICODE \
      -D_WIN32_WINNT=0x0A00 -I"$here/src" -isystem "$headers" "$1"; then
    echo "check-windows: $1 does not compile" >&2
    return 1
  fi
}
export -f check_one
export compiler here headers
files=$(cd "$here" && find src -name '*_windows.cpp' | sort)
failed=0
(cd "$here" && printf '%s\n' $files | xargs -P "$jobs" -I{} bash -c 'check_one "$1"' _ {}) || failed=1
echo "check-windows: $(printf '%s\n' $files | wc -l) files checked"
exit "$failed"
