#!/bin/sh
# Makes a job image from the static busybox: make_job_image.sh NAME CMD_JSON
# CMD_JSON is the image's command as a JSON list, e.g. '["sh","-c","echo hi"]'.
# Uses the engine that DOCKER_HOST names.
set -eu
name=${1:?image name}
cmd=${2:?command as a JSON list}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/bin" "$root/tmp" "$root/data"
cp /bin/busybox "$root/bin/busybox"
for tool in sh echo sleep cat seq head dd printf yes true false ls mkdir ln test touch tr; do
  ln -s busybox "$root/bin/$tool"
done
tar -C "$root" -cf - . | docker import -c "CMD $cmd" -c 'ENV PATH=/bin' - "$name" >/dev/null
