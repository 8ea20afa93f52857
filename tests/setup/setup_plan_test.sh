#!/usr/bin/env bash
# Set-up's plan on other machines: apt reads a package status file of the
# test's own (Dir::State::status) and set-up runs dry (apt's simulation
# alone), so nothing is installed, removed or downloaded here.
#   setup_plan_test.sh keeps_engine     Docker's own engine is installed:
#                                       set-up plans no engine, and installing
#                                       the test set removes nothing
#   setup_plan_test.sh refuses_removal  a dockerd on PATH and no engine
#                                       package: set-up plans no engine; and
#                                       packages that the run set's would
#                                       displace: it refuses, naming each and
#                                       why
#   setup_plan_test.sh refuses_purge    the same where apt's configuration
#                                       purges what it removes
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
case=${1:?keeps_engine, refuses_removal or refuses_purge}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! grep -q 'Candidate: [0-9]' <<<"$(LC_ALL=C apt-cache policy busybox-static)"; then
  echo "skipped: no Debian package lists here (apt-get update has not run)"
  exit 77
fi

# Docker's engine as Docker's repository installs it.
docker_engine() {
  cat <<'STATUS'
Package: docker-ce
Status: install ok installed
Architecture: amd64
Version: 5:27.3.1-1~debian.12~bookworm
Depends: containerd.io (>= 1.6.24), docker-ce-cli
Conflicts: docker (<< 1.5~), docker-engine, docker.io, lxc-docker
Replaces: docker-engine
Description: Docker: the open-source application container engine

Package: docker-ce-cli
Status: install ok installed
Architecture: amd64
Version: 5:27.3.1-1~debian.12~bookworm
Conflicts: docker (<< 1.5~), docker-engine, docker.io, lxc-docker
Description: Docker CLI: the open-source application container engine

Package: containerd.io
Status: install ok installed
Architecture: amd64
Version: 1.7.22-1
Provides: containerd, runc
Conflicts: containerd, runc
Replaces: containerd, runc
Description: An open and reliable container runtime

STATUS
}

# Packages that the run set's packages or their dependencies conflict with:
# Debian's busybox (busybox-static), Debian 12's default Boost and what
# depends on it (libboost1.81-dev), the GL dispatch library of NVIDIA's
# older driver packages (libglvnd0, which the GTK and WebKitGTK headers pull
# in).
displaced() {
  cat <<'STATUS'
Package: busybox
Status: install ok installed
Architecture: amd64
Version: 1:1.35.0-4+b3
Conflicts: busybox-static
Replaces: busybox-static
Description: Tiny utilities for small and embedded systems

Package: libboost1.74-dev
Status: install ok installed
Architecture: amd64
Version: 1.74.0+ds1-21
Conflicts: libboost1.81-dev
Description: Boost C++ Libraries development files

Package: libboost-dev
Status: install ok installed
Architecture: amd64
Version: 1.74.0.3
Depends: libboost1.74-dev
Description: Boost C++ Libraries development files (default version)

Package: libgldispatch0-nvidia
Status: install ok installed
Architecture: amd64
Version: 390.144-1
Description: Vendor neutral GL dispatch library -- libGLdispatch

STATUS
}

mkdir -p "$work/dpkg" "$work/log" "$work/bin"
purge=false
case "$case" in
keeps_engine)
  docker_engine >"$work/dpkg/status"
  package_set="test"
  engine='docker-ce \(installed\)'
  ;;
refuses_removal | refuses_purge)
  displaced >"$work/dpkg/status"
  [ "$case" = refuses_removal ] || purge=true
  package_set="run"
  # An engine from elsewhere (Docker's static binaries, say): set-up never
  # runs it.
  printf '#!/bin/sh\nexit 1\n' >"$work/bin/dockerd"
  chmod +x "$work/bin/dockerd"
  engine="$work/bin/dockerd"
  ;;
*) echo "setup_plan_test: keeps_engine, refuses_removal or refuses_purge" >&2; exit 2 ;;
esac
cat >"$work/apt.conf" <<CONF
Dir::State::status "$work/dpkg/status";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Dir::Log "$work/log";
APT::Get::Purge "$purge";
CONF

status=0
PATH="$work/bin:$PATH" APT_CONFIG="$work/apt.conf" "$repo/scripts/setup.sh" --dry-run "$package_set" >"$work/out" 2>"$work/err" || status=$?
fail() {
  echo "setup_plan_test $case: $1" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
}
expect() { grep -qxE -- "$1" "$2" || fail "no line like '$1'"; }

expect "setup\\.sh: Docker engine: $engine" "$work/out"
planned=$(grep '^setup.sh: missing Debian packages' "$work/out") || fail "no plan"
[[ "$planned " != *" docker.io "* ]] || fail "docker.io is planned"
case "$case" in
keeps_engine)
  [ "$status" = 0 ] || fail "set-up failed ($status)"
  expect 'setup\.sh: apt.s simulation installs [0-9]+ packages and removes none' "$work/out"
  ;;
refuses_removal | refuses_purge)
  [ "$status" = 1 ] || fail "set-up did not refuse ($status)"
  expect 'setup\.sh: installing the missing Debian packages would remove installed ones, so nothing was installed:' "$work/err"
  expect '  busybox: conflicts with busybox-static, which set-up installs' "$work/err"
  expect '  libboost1\.74-dev: conflicts with libboost1\.81-dev, which set-up installs' "$work/err"
  expect '  libboost-dev: needs libboost1\.74-dev, which would go too' "$work/err"
  expect '  libgldispatch0-nvidia: conflicts with libglvnd0, which set-up installs for [^ ]+ \([^ ]+( > [^ ]+)* > libglvnd0\)' "$work/err"
  [ "$(grep -c '^  ' "$work/err")" = 4 ] || fail "other packages are named"
  ;;
esac
echo ok
