#!/usr/bin/env bash
# The throw-away PostgreSQL server of the ledger tests.
#   pg-server.sh start STATEFILE   makes a cluster in a fresh temporary folder (initdb), starts it
#                                  listening only on a Unix socket there, and writes the URL of
#                                  its database into STATEFILE (an empty file: no PostgreSQL here,
#                                  with the reason on the second line)
#   pg-server.sh stop STATEFILE    stops it and removes the folder
# initdb refuses to run as root: as root the server runs as the user nobody, which owns its folder.
set -uo pipefail
action=${1:?start or stop}
state=${2:?state file}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

if [ "$action" = stop ]; then
  [ -s "$state" ] || exit 0
  dir=$(sed -n 3p "$state")
  bin=$(sed -n 4p "$state")
  [ -n "$dir" ] && [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
  [ -n "$dir" ] && rm -rf "$dir"
  rm -f "$state"
  exit 0
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  printf '\nPostgreSQL is not installed (tools/deps.sh installs the Debian package postgresql)\n' >"$state"
  exit 0
fi
# A stale server of an earlier run of this build goes first.
"$0" stop "$state"
dir=$(mktemp -d /tmp/rzn-ledger-pg.XXXXXX)
chmod 755 "$dir"
[ "$(id -u)" -eq 0 ] && chown nobody "$dir"
if ! as_owner "$bin/initdb" -D "$dir/data" -U ledger -A trust --no-sync -E UTF8 >"$dir/initdb.log" 2>&1; then
  printf '\ninitdb failed: %s\n%s\n%s\n' "$(tail -1 "$dir/initdb.log")" "$dir" "$bin" >"$state"
  exit 1
fi
if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
     -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=100" start >/dev/null; then
  printf '\nthe server did not start: %s\n%s\n%s\n' "$(tail -1 "$dir/server.log")" "$dir" "$bin" >"$state"
  exit 1
fi
printf 'postgresql://ledger@/postgres?host=%s\n\n%s\n%s\n' "$dir" "$dir" "$bin" >"$state"
