#!/usr/bin/env bash
# Renders the page's pictures from their SVG sources (needs rsvg-convert).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
art=$here/ui/art
out=$here/ui/public/assets
rsvg-convert -w 512 -h 512 "$art/logo.svg" -o "$out/logo-Bh5g7Y7M.png"
rsvg-convert -w 128 -h 128 "$art/default-avatar.svg" -o "$out/default-avatar-CcgEy0_5.png"
