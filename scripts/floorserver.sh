#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the production floor's tests and
# benchmark: a data folder and a Unix socket in a temporary folder, no TCP
# port, gone after "stop".
#
#   eval "$(scripts/floorserver.sh start)"   # exports BRISEL_FLOOR_TEST, BRISEL_FLOOR_DIR
#   scripts/floorserver.sh stop "$BRISEL_FLOOR_DIR"
#
# The server refuses to run as root, so as root it runs as "postgres". The
# superuser "postgres" connects over the socket without a password; every
# other role must give its password (SCRAM), so the tests can sign in as a
# station with a password as a floor would.
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "floorserver: no PostgreSQL server installed (Debian package postgresql)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
  dir=$(mktemp -d /tmp/brisel-floor.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  cat >"$dir/data/pg_hba.conf" <<HBA
local all postgres trust
local all all scram-sha-256
HBA
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/data/pg_hba.conf"
  # Enough connections for many stations with two ports each, and the
  # stations' numbers durable as a real floor has them (fsync stays on).
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=200" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  echo "export BRISEL_FLOOR_DIR='$dir'"
  echo "export BRISEL_FLOOR_TEST='host=$dir dbname=postgres user=postgres'"
  ;;
stop)
  dir=${2:?floorserver.sh stop DIR}
  [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
restart-stop)   # the server down, its data kept: "restart-start" brings it back
  as_owner "$bin/pg_ctl" -D "${2:?}/data" -m immediate -w stop >/dev/null
  ;;
restart-start)
  dir=${2:?}
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=200" start >/dev/null
  ;;
*)
  echo "usage: floorserver.sh start | stop DIR" >&2
  exit 2
  ;;
esac
