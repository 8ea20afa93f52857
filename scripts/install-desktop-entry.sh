#!/usr/bin/env bash
# Installs the client's desktop entry for this user and makes it the handler
# of the "zeva-ai-desktop" link scheme, so that the desktop opens sign-in
# links with it (a running client takes them over from the new launch).
# Usage: scripts/install-desktop-entry.sh [path of the ZEVA_AI executable]
# (default: the developer's build, else the one scripts/run.sh made)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
default=${ZEVA_BUILD_DIR:-$here/build}/src/ZEVA_AI
[ -n "${ZEVA_BUILD_DIR:-}" ] || [ -x "$default" ] || default=${ZEVA_RUN_BUILD_DIR:-$here/build-run}/src/ZEVA_AI
client=$(realpath "${1:-$default}")
[ -x "$client" ] || { echo "no executable at $client" >&2; exit 1; }
case "$client" in
  *[[:cntrl:]]*) echo "the executable path holds a control character" >&2; exit 1 ;;
esac

# Exec quoting of the Desktop Entry rules: inside double quotes, escape
# backslash, quotation mark, backtick and dollar with a backslash, double
# every "%", then escape every backslash once more for the string value.
quoted=$(printf '%s' "$client" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$applications/zeva-ai.desktop"
mkdir -p "$applications"
cat > "$entry.tmp" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=Zeva AI
Comment=Lend your GPU to AI jobs
Exec="$quoted" %u
Terminal=false
Categories=Utility;
MimeType=x-scheme-handler/zeva-ai-desktop;
ENTRY
mv "$entry.tmp" "$entry"
gio mime x-scheme-handler/zeva-ai-desktop zeva-ai.desktop >/dev/null
echo "installed $entry"
