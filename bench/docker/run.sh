#!/bin/sh
# Starts a private dockerd, makes the benchmark images, runs the driver and
# stops the engine.
#   bench/docker/run.sh BUILD_DIR [ROUNDS [run|download|monitor [OTHER_BUILD_DIR [TURNS]]]]
# With OTHER_BUILD_DIR (an older build, say) the two builds' drivers take
# turns on the same engine (A B A B, TURNS times each, default 3), each
# line labelled with its build.
set -eu
build=$(realpath "${1:?build folder}")
rounds=${2:-5}
only=${3:-}
other=${4:+$(realpath "$4")}
turns=${5:-3}
here=$(dirname "$(realpath "$0")")
tests=$here/../../tests/docker
engine=$build/dockerd-bench
sh "$tests/dockerd_fixture.sh" start "$engine"
trap 'sh "$tests/dockerd_fixture.sh" stop "$engine"' EXIT
export DOCKER_HOST=unix://$engine/docker.sock
sh "$tests/make_job_image.sh" zeva-bench-quick:1 \
  '["sh","-c","echo {\"status\":\"success\",\"output\":1}"]'
sh "$tests/make_job_image.sh" zeva-bench-file:1 \
  '["sh","-c","dd if=/dev/urandom of=/data/result.bin bs=1048576 count=64 2>/dev/null; touch /data/ready; sleep 600"]'
sh "$tests/make_job_image.sh" zeva-bench-lines:1 \
  '["sh","-c","seq 1 200000; echo {\"status\":\"success\",\"output\":1}"]'
if [ -z "$other" ]; then
  "$build/bench/docker/docker_bench" "$rounds" ${only:+"$only"}
  exit
fi
turn=0
while [ $turn -lt "$turns" ]; do
  for side in "$build" "$other"; do
    "$side/bench/docker/docker_bench" "$rounds" ${only:+"$only"} | sed "s|^|$side: |"
  done
  turn=$((turn + 1))
done
