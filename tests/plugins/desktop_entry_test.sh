#!/usr/bin/env bash
# The install step registers the link scheme with the desktop, for a client
# whose path needs quoting.
set -euo pipefail
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
folder="$root/"'Zeva $AI "1"'
mkdir -p "$folder"
cp /bin/true "$folder/ZEVA_AI"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_DATA_DIRS="$root/data" HOME="$root"
"$(dirname "$0")/../../scripts/install-desktop-entry.sh" "$folder/ZEVA_AI" >/dev/null
entry="$XDG_DATA_HOME/applications/zeva-ai.desktop"
grep -qxF 'Exec="'"$root"'/Zeva \\$AI \\"1\\"/ZEVA_AI" %u' "$entry"
grep -qxF "MimeType=x-scheme-handler/zeva-ai-desktop;" "$entry"
gio mime x-scheme-handler/zeva-ai-desktop | grep "zeva-ai.desktop" >/dev/null
echo ok
