#!/usr/bin/env bash
# Installs everything the build, the client and the tests need on Debian 12.
# Safe to run again: apt and npm only add what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libboost1.81-dev nlohmann-json3-dev libbrotli-dev libarchive-dev
  libsodium-dev libcurl4-openssl-dev libssl-dev libsecret-1-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth dbus dbus-x11 webkit2gtk-driver xdotool gnome-keyring libsecret-tools
  docker.io docker-registry busybox-static minisign
  openssl curl python3 procps
  gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-gl ffmpeg python3-pil
  ccache lld g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  # the fast check's format step (clang-tidy runs in it on request)
  clang-format clang-tidy
  # the page's texts carry emoji (the tour's welcome); the web view has no font of its own for them
  fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -d "$here/ui/node_modules" ] || [ "$here/ui/package-lock.json" -nt "$here/ui/node_modules/.package-lock.json" ]; then
  (cd "$here/ui" && npm ci --no-audit --no-fund)
fi
if [ ! -d "$here/localnet/node_modules" ] || [ "$here/localnet/package-lock.json" -nt "$here/localnet/node_modules/.package-lock.json" ]; then
  (cd "$here/localnet" && npm ci --no-audit --no-fund)
fi
