#!/usr/bin/env bash
# check-windows.sh [build dir]: compiles every *_windows.cpp with the mingw-w64
# cross compiler (Debian's g++-mingw-w64-x86-64-posix), syntax and types only:
# the Windows SDK libraries are not linked. Header-only libraries the files use
# (Boost, nlohmann::json) are taken from the host through a folder that holds
# only them, so no host C library header can stand in for a Windows one.
# Then compiles the executable's resource script with mingw-w64's windres
# (Debian's binutils-mingw-w64-x86-64) and reads the result back
# (scripts/check_resources.py). Needs a configured build dir, whose
# generated/resource_settings.h carries the COMPANY_NAME setting.
# Fails when any file does not compile or the resources are not as they must be.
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

windres=${ZEVA_MINGW_WINDRES:-x86_64-w64-mingw32-windres}
settings_header=$build/generated/resource_settings.h
if [ ! -f "$settings_header" ]; then
  echo "check-windows: $settings_header is missing: configure the build first (scripts/build.sh)" >&2
  exit 1
fi
settings_file=$(sed -n 's/^ZEVA_SETTINGS_FILE:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -z "$settings_file" ]; then
  settings_file=$here/settings/settings.example.env
  [ -f "$here/settings/settings.env" ] && settings_file=$here/settings/settings.env
fi
company=$(sed -n 's/^COMPANY_NAME=//p' "$settings_file" | tail -n 1)
res=$build/windows-check/zeva_ai.res
if ! "$windres" -I "$build/generated" -I "$here" -O res -i "$here/src/resources/zeva_ai.rc" -o "$res"; then
  echo "check-windows: src/resources/zeva_ai.rc does not compile" >&2
  failed=1
elif ! python3 "$here/scripts/check_resources.py" "$res" "$here/icons/icon.ico" "$company"; then
  failed=1
else
  echo "check-windows: the executable's resources checked"
fi
exit "$failed"
