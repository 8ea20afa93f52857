#!/usr/bin/env bash
# Renders the page's pictures from their SVG sources (needs rsvg-convert).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
art=$here/ui/art
out=$here/ui/public/assets
rsvg-convert -w 512 -h 512 "$art/logo.svg" -o "$out/logo-Bh5g7Y7M.png"
rsvg-convert -w 128 -h 128 "$art/default-avatar.svg" -o "$out/default-avatar-CcgEy0_5.png"
rsvg-convert -w 148 -h 148 "$art/logo-with-bg-rounded.svg" -o "$out/logo-with-bg-rouned-CAH6JUPP.png"
rsvg-convert -w 1920 -h 1080 "$art/background-login-page.svg" -o "$out/images/background/background-login-page.png"
rsvg-convert -w 686 -h 200 "$art/background-profile-balance.svg" -o "$out/images/background/background-profile-balance.png"
cp "$art/version.svg" "$out/version-Cs6vtcLy.svg"
# The train page's ray lights, as the frames it turns them by (needs Pillow).
rsvg-convert -w 832 -h 832 "$art/ray-lights.svg" -o "$out/ray-lights-big.png"
"$here/scripts/make-ray-frames.py" "$out/ray-lights-big.png" "$out/ray-lights-5cZDS7DP.png"
rm "$out/ray-lights-big.png"
