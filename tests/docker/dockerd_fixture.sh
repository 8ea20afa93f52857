#!/bin/sh
# Starts or stops a private Docker engine whose state lives in one folder.
#   dockerd_fixture.sh start DIR   start it, wait until it answers /_ping
#   dockerd_fixture.sh resume DIR  start it again on the state left in DIR (after
#                                  a crash: it takes over its containerd and
#                                  cleans up the containers that were running)
#   dockerd_fixture.sh stop DIR    stop it cleanly and remove DIR
# The engine listens on unix://DIR/docker.sock, with no bridge network and no
# iptables rules, so it leaves nothing behind on the machine.
set -u

action=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")

unmount_under() {
  # Mounts the engine made below the folder (overlay layers, shm, netns).
  grep -o " $1/[^ ]*" /proc/mounts | sort -r | while read -r point; do
    umount -l "$point" 2>/dev/null
  done
}

launch() {
    dockerd --data-root "$dir/data" --exec-root "$dir/exec" --pidfile "$dir/pid" \
      -H "unix://$dir/docker.sock" --bridge=none --iptables=false \
      >>"$dir/dockerd.log" 2>&1 &
    echo $! >"$dir/launcher.pid"
    tries=0
    while [ $tries -lt 600 ]; do
      if curl -fsS --max-time 2 --unix-socket "$dir/docker.sock" http://engine/_ping \
          >/dev/null 2>&1; then
        exit 0
      fi
      if ! kill -0 "$(cat "$dir/launcher.pid")" 2>/dev/null; then
        echo "dockerd ended before it answered; its log:" >&2
        cat "$dir/dockerd.log" >&2
        exit 1
      fi
      tries=$((tries + 1))
      sleep 0.1
    done
    echo "dockerd did not answer within 60 s; its log:" >&2
    cat "$dir/dockerd.log" >&2
    exit 1
}

case "$action" in
  start)
    if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
      sh "$0" stop "$dir"
    fi
    unmount_under "$dir"
    rm -rf "$dir"
    mkdir -p "$dir/data" "$dir/exec"
    launch
    ;;
  resume)
    # The crashed engine and its containerd must be gone first.
    for pidfile in "$dir/launcher.pid" "$dir/exec/containerd/containerd.pid"; do
      [ -f "$pidfile" ] || continue
      tries=0
      while kill -0 "$(cat "$pidfile")" 2>/dev/null && [ $tries -lt 100 ]; do
        tries=$((tries + 1))
        sleep 0.1
      done
    done
    launch
    ;;
  stop)
    pid=""
    [ -f "$dir/launcher.pid" ] && pid=$(cat "$dir/launcher.pid")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid"
      tries=0
      while kill -0 "$pid" 2>/dev/null && [ $tries -lt 300 ]; do
        tries=$((tries + 1))
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    fi
    unmount_under "$dir"
    rm -rf "$dir"
    exit 0
    ;;
  *)
    echo "usage: $0 start|resume|stop DIR" >&2
    exit 2
    ;;
esac
