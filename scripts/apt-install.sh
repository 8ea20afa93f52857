#!/usr/bin/env bash
# apt-install.sh [--dry-run] PACKAGE...: installs Debian packages for
# scripts/setup.sh and never removes one. apt simulates the installation
# first; when it would remove an installed package (one that conflicts with
# a package asked for or with one of its dependencies, or that needs such a
# package), nothing is installed: it names each such package and why, and
# fails. --dry-run updates no package lists and stops after the simulation.
# apt's own configuration applies (APT_CONFIG, e.g. another Dir::State::status).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dry_run=0
if [ "${1:-}" = --dry-run ]; then
  dry_run=1
  shift
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ "$dry_run" = 0 ]; then $sudo apt-get update; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zeva-apt.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! LC_ALL=C apt-get install -s --no-install-recommends "$@" >"$work/simulation"; then
  cat "$work/simulation" >&2
  exit 1
fi
# apt's simulation writes a removal as Remv, or as Purg where its
# configuration purges (APT::Get::Purge).
if grep -Eq '^(Remv|Purg) ' "$work/simulation"; then
  # The records of the packages in the plan at their planned versions: the
  # candidates of those it installs, the installed ones of those it removes.
  mapfile -t installs < <(awk '$1 == "Inst" { print $2 }' "$work/simulation")
  mapfile -t removes < <(sed -En 's/^(Remv|Purg) ([^ ]*) \[([^]]*)\].*/\2=\3/p' "$work/simulation")
  LC_ALL=C apt-cache show --no-all-versions "${installs[@]}" >"$work/records"
  LC_ALL=C apt-cache show "${removes[@]}" >>"$work/records"
  {
    echo "setup.sh: installing the missing Debian packages would remove installed ones, so nothing was installed:"
    awk -v asked="$*" -f "$here/scripts/apt-removals.awk" "$work/simulation" "$work/records"
    echo "Set-up never removes a package: remove or replace these yourself if you can do without them, then run it again."
  } >&2
  exit 1
fi
if [ "$dry_run" = 1 ]; then
  echo "setup.sh: apt's simulation installs $(grep -c '^Inst ' "$work/simulation") packages and removes none"
  exit 0
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-remove --no-install-recommends "$@"
