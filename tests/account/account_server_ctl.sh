#!/usr/bin/env bash
# Starts or stops the local account API stand-in for the account client's
# tests: `start DIR KEY` makes a test CA and the server certificates in DIR,
# starts account_server.py there and waits until it listens; `stop DIR` ends
# it and removes DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
action=$1
dir=$2

# A certificate NAME.pem/NAME.key for SAN, signed by CA (ca or rogue-ca).
leaf() {
  local name=$1 san=$2 ca=$3
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=$name" \
    -keyout "$dir/$name.key" -out "$dir/$name.csr" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" \
    >"$dir/$name.ext"
  openssl x509 -req -in "$dir/$name.csr" -CA "$dir/$ca.pem" -CAkey "$dir/$ca.key" \
    -CAcreateserial -days 2 -extfile "$dir/$name.ext" -out "$dir/$name.pem" 2>/dev/null
}

authority() {
  local name=$1 subject=$2
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=$subject" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$dir/$name.key" -out "$dir/$name.pem" 2>/dev/null
}

stop() {
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

case "$action" in
  start)
    key=$3
    stop
    mkdir -p "$dir"
    authority ca "Account Test CA"
    authority rogue-ca "Untrusted Test CA"
    leaf server "IP:127.0.0.1" ca
    leaf rogue "IP:127.0.0.1" rogue-ca
    leaf wrong-name "DNS:account.invalid" ca
    python3 "$here/account_server.py" --dir "$dir" --key "$key" </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
      [ -f "$dir/ports.json" ] && exit 0
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "account test server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start DIR KEY | stop DIR" >&2
    exit 2
    ;;
esac
