#!/bin/sh
# Pull of a 100 MiB image from a local registry: docker_pull_image against
# `docker pull`, side by side, on a private engine.
#   bench/docker/images_pull_bench.sh [BUILD_DIR] [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
rounds=${2:-5}
work=$(mktemp -d)

cleanup() {
  sh "$here/tests/docker/images_registry_fixture.sh" stop "$work/registry" || true
  sh "$here/tests/docker/dockerd_fixture.sh" stop "$work/dockerd" || true
  rm -rf "$work"
}
trap cleanup EXIT

sh "$here/tests/docker/dockerd_fixture.sh" start "$work/dockerd"
export DOCKER_HOST="unix://$work/dockerd/docker.sock"
sh "$here/tests/docker/images_registry_fixture.sh" start "$work/registry"
reference="$(cat "$work/registry/address")/bench/big:1"

# 100 MiB that does not compress, beside busybox.
root="$work/root"
mkdir -p "$root/bin"
cp /bin/busybox "$root/bin/busybox"
dd if=/dev/urandom of="$root/payload" bs=1M count=100 status=none
tar -C "$root" -cf - . | docker import - "$reference" >/dev/null
rm -rf "$root"
docker push "$reference" >/dev/null
docker rmi "$reference" >/dev/null

# The clean-up after each pull reports on standard output; only the figures are kept.
"$build/bench/docker/images_pull_bench" "$reference" "$rounds" | grep -v "^Removing old images of "
