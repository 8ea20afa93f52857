#!/bin/sh
# A private image registry on 127.0.0.1 for the image tests, with test images
# pushed to it, and a broken registry beside it that serves manifests but no
# blobs.
#   images_registry_fixture.sh start DIR   start both, push the test images
#   images_registry_fixture.sh stop DIR    stop both and remove DIR
# DIR/address and DIR/broken_address name them as host:port. Pushing uses the
# engine that DOCKER_HOST names.
set -u

action=${1:?start or stop}
dir=${2:?folder}
here=$(dirname "$0")

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for() {  # URL: until it answers, at most 30 s
  tries=0
  while [ $tries -lt 300 ]; do
    curl -fsS --max-time 2 "$1" >/dev/null 2>&1 && return 0
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
}

# Imports busybox with one extra file (so every tag has its own image id) and
# pushes it: push_image REFERENCE CONTENT
push_image() {
  root=$(mktemp -d)
  mkdir -p "$root/bin"
  cp /bin/busybox "$root/bin/busybox"
  ln -s busybox "$root/bin/sh"
  printf '%s\n' "$2" >"$root/version"
  tar -C "$root" -cf - . | docker import -c 'CMD ["sh"]' - "$1" >/dev/null || return 1
  rm -rf "$root"
  docker push "$1" >/dev/null || return 1
  docker rmi "$1" >/dev/null || return 1
}

stop_pid() {  # FILE
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  kill -TERM "$pid" 2>/dev/null
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  return 0
}

case "$action" in
  start)
    sh "$0" stop "$dir"
    mkdir -p "$dir/storage"
    port=$(free_port)
    cat >"$dir/config.yml" <<CONFIG
version: 0.1
log:
  level: warn
storage:
  filesystem:
    rootdirectory: $dir/storage
  delete:
    enabled: true
http:
  addr: 127.0.0.1:$port
CONFIG
    docker-registry serve "$dir/config.yml" >"$dir/registry.log" 2>&1 &
    echo $! >"$dir/registry.pid"
    if ! wait_for "http://127.0.0.1:$port/v2/"; then
      echo "the registry did not answer; its log:" >&2
      cat "$dir/registry.log" >&2
      exit 1
    fi
    echo "127.0.0.1:$port" >"$dir/address"

    broken=$(free_port)
    python3 "$here/images_broken_registry.py" "$broken" >"$dir/broken.log" 2>&1 &
    echo $! >"$dir/broken.pid"
    if ! wait_for "http://127.0.0.1:$broken/v2/"; then
      echo "the broken registry did not answer; its log:" >&2
      cat "$dir/broken.log" >&2
      exit 1
    fi
    echo "127.0.0.1:$broken" >"$dir/broken_address"

    for tag in models/a:1 models/a:2 models/a:3 models/b:1; do
      if ! push_image "127.0.0.1:$port/$tag" "$tag"; then
        echo "could not push $tag" >&2
        exit 1
      fi
    done
    exit 0
    ;;
  stop)
    stop_pid "$dir/registry.pid"
    stop_pid "$dir/broken.pid"
    rm -rf "$dir"
    exit 0
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
