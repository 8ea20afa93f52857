#!/usr/bin/env bash
# setup.sh [--dry-run] [run|test]: installs on Debian 12 what a command needs.
#   run   building the client and running it against localnet (scripts/run.sh)
#   test  that and what the tests and the checks need besides (scripts/test.sh,
#         scripts/check.sh); the default
# Safe to run again: apt and npm only add what is missing, so `test` after
# `run` installs the second set alone. It never removes or replaces a package:
# a Docker engine already installed is kept, and when apt would remove
# anything to install the rest, nothing is installed (scripts/apt-install.sh).
# --dry-run prints the plan and asks apt for its simulation alone: it installs
# nothing and leaves out Node.js and the npm packages. apt's configuration
# applies to the plan too (APT_CONFIG, e.g. another Dir::State::status).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dry_run=0
if [ "${1:-}" = --dry-run ]; then
  dry_run=1
  shift
fi
set=${1:-test}
case "$set" in
run | test) ;;
*) echo "setup.sh: [--dry-run] run or test" >&2; exit 2 ;;
esac

# Building the client and running it.
run_packages=(
  # the client's build
  build-essential cmake ninja-build pkg-config git ca-certificates ccache lld python3
  libboost1.81-dev nlohmann-json3-dev libsimdjson-dev libbrotli-dev libarchive-dev
  libsodium-dev libcurl4-openssl-dev libssl-dev libsecret-1-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # a display when there is none
  xvfb xauth dbus
  # localnet's registry, certificates (openssl), update signatures (minisign)
  # and job images (busybox-static); run.sh's probes. The Docker engine
  # follows below.
  docker-registry busybox-static minisign openssl curl
  # the page's media (the training video) and fonts: its texts carry emoji
  # (the tour's welcome), and the web view has no font of its own for them
  gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-gl
  fonts-noto-color-emoji
)

# What the tests and the checks need besides.
test_packages=(
  # the native tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev procps
  # the sanitizer and fuzz builds
  clang libclang-rt-14-dev
  # the fast check's format step (clang-tidy runs in it on request)
  clang-format clang-tidy
  # the end-to-end tests: WebDriver, the windows, a session bus and keyring
  # of their own and its items, the screens' pictures
  webkit2gtk-driver xdotool dbus-x11 gnome-keyring libsecret-tools python3-pil
  # the media and art scripts
  ffmpeg
  # the Windows files' check (mingw-w64 cross compiler)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
)

# What dpkg holds installed, in the status file apt reads (dpkg's own unless
# apt's configuration names another).
apt_status=/var/lib/dpkg/status
eval "$(apt-config shell apt_status Dir::State::status/f)"
dpkg_dir=$(dirname "$apt_status")
installed() {
  [ "$(dpkg-query --admindir="$dpkg_dir" -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# The Docker engine, for the client (and the tests, which start a private
# dockerd): Debian's docker.io, only where there is none. It conflicts with
# Docker's own packages, which apt would remove to install it. An engine is
# a package that holds one or stands for one (Docker's engine and CLI, their
# earlier and enterprise names, Microsoft's Moby, Docker Desktop, Debian's)
# or a dockerd on PATH or in the sbin folders. containerd.io without Docker's
# engine and podman-docker hold none, and docker.io displaces them too: apt's
# simulation names them and set-up stops.
find_dockerd() { PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" command -v dockerd; }
engine=""
for p in docker.io docker-ce docker-ce-cli docker-ee docker-engine moby-engine moby-cli docker-desktop; do
  if installed "$p"; then
    engine="$p (installed)"
    break
  fi
done
if [ -z "$engine" ] && dockerd=$(find_dockerd); then
  engine=$dockerd
fi
[ -n "$engine" ] || run_packages+=(docker.io)

packages=("${run_packages[@]}")
[ "$set" = run ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if [ "$dry_run" = 1 ]; then
  echo "setup.sh: Docker engine: ${engine:-none, so docker.io from Debian}"
  echo "setup.sh: missing Debian packages (set: $set): ${missing[*]:-none}"
  [ ${#missing[@]} -eq 0 ] || "$here/scripts/apt-install.sh" --dry-run "${missing[@]}"
  exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup.sh: installing ${#missing[@]} Debian packages (set: $set) ..."
  "$here/scripts/apt-install.sh" "${missing[@]}"
fi
if [ "$set" = test ] && ! find_dockerd >/dev/null; then
  echo "setup.sh: no dockerd here (Docker engine: $engine); the tests that start a private engine need one" >&2
fi

. "$here/scripts/node_env.sh"
if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "setup.sh: Node.js $(node --version) is older than 20; installing Node.js $zeva_node_version into $zeva_node_dir ..."
  "$here/scripts/install-node.sh"
  . "$here/scripts/node_env.sh"
fi

# npm_packages DIR all|runtime: the packages of DIR's lockfile, all of them or
# those without the development ones. A later call for all adds the missing
# ones; node_modules/.zeva-packages says which were installed here.
npm_packages() {
  local dir=$here/$1 want=$2
  local mark=$dir/node_modules/.zeva-packages
  if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    if [ "$want" = runtime ]; then
      (cd "$dir" && npm ci --omit=dev --no-audit --no-fund)
    else
      (cd "$dir" && npm ci --no-audit --no-fund)
    fi
    echo "$want" >"$mark"
  elif [ "$want" = all ] && [ "$(cat "$mark" 2>/dev/null)" = runtime ]; then
    (cd "$dir" && npm install --no-save --include=dev --no-audit --no-fund)
    echo all >"$mark"
  fi
}

# The page's build needs its development packages (Vite, Tailwind,
# TypeScript); localnet runs on its runtime packages alone. The two download
# side by side.
npm_packages ui all &
ui_install=$!
if [ "$set" = run ]; then npm_packages localnet runtime; else npm_packages localnet all; fi
wait "$ui_install"
