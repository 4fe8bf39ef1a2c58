#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: a cluster in a new temporary folder, reached only
# on a Unix socket in that folder, run by an unprivileged user (postgres, or nobody, when the
# tests run as root), with a password made for it, and its data sources in an odbc.ini of its own.
#
#   pg_server.sh start STATE    makes and starts it (a server STATE still names is stopped first)
#   pg_server.sh stop STATE     stops it and removes its cluster; harmless when none runs
#   pg_server.sh halt STATE     stops it at once, as a crash would (the cluster stays)
#   pg_server.sh resume STATE   starts a halted one again
#
# STATE (a folder) then holds odbcinst.ini (the PostgreSQL drivers), odbc.ini (the data sources
# below) and `server`, key=value lines: kind (postgresql), cluster, socket, port, user,
# password, bin.
#   RukhtPg         the database rukht (UTF8) through the ANSI driver, psqlodbca.so
#   RukhtPgUnicode  the same through the Unicode driver, psqlodbcw.so
#   RukhtPgLatin1   the database rukht_latin1 (LATIN1), ANSI driver
#   RukhtPgLogin    as RukhtPg, with the user name and password in the data source
set -euo pipefail
umask 077  # the state holds the password

command=${1:?start, stop, halt or resume}
state=${2:?the state folder}
port=5432
user=rukht

fail() {
  echo "pg_server.sh: $*" >&2
  exit 1
}

bin_folder() {
  local b
  b=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$b/initdb" ] || fail "no PostgreSQL server programs in /usr/lib/postgresql (Debian's postgresql: scripts/install-deps.sh)"
  echo "$b"
}

driver_library() {
  local f
  for f in /usr/lib/*/odbc/"$1" /usr/lib/odbc/"$1"; do
    if [ -f "$f" ]; then echo "$f"; return; fi
  done
  fail "no $1 (Debian's odbc-postgresql: scripts/install-deps.sh)"
}

# The server refuses to run as root: as root it runs as an unprivileged user.
server_user() {
  if [ "$(id -u)" -ne 0 ]; then return; fi
  if id postgres >/dev/null 2>&1; then echo postgres; else echo nobody; fi
}

as_server() {
  local who
  who=$(server_user)
  if [ -n "$who" ]; then
    "$(command -v runuser || echo /usr/sbin/runuser)" -u "$who" -- "$@"
  else
    "$@"
  fi
}

value() { sed -n "s/^$1=//p" "$state/server"; }

server_options() {
  # fsync off: the tests' records need no disk flush, only the server's commit; a halted
  # server's committed rows are still in the system's cache when it starts again.
  echo "-c listen_addresses='' -c unix_socket_directories='$1' -p $port -c fsync=off -c full_page_writes=off"
}

run_pg_ctl() {
  local cluster=$1
  shift
  if ! as_server "$(value bin)/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" "$@" >"$cluster/pg_ctl.log" 2>&1; then
    cat "$cluster/pg_ctl.log" "$cluster/server.log" >&2 2>/dev/null || true
    fail "pg_ctl $* failed"
  fi
}

sql() {
  PGPASSWORD=$(value password) PGCLIENTENCODING=UTF8 "$(value bin)/psql" -X -q -v ON_ERROR_STOP=1 \
    -h "$(value socket)" -p "$port" -U "$user" -d postgres -c "$1" >/dev/null
}

write_odbc_files() {
  local cluster=$1 password=$2
  cat >"$state/odbcinst.ini" <<EOF
[PostgreSQL ANSI]
Driver = $(driver_library psqlodbca.so)

[PostgreSQL Unicode]
Driver = $(driver_library psqlodbcw.so)
EOF
  source_of() {
    printf '[%s]\nDriver = %s\nServername = %s\nPort = %s\nDatabase = %s\n' "$1" "$2" "$cluster" "$port" "$3"
  }
  {
    source_of RukhtPg "PostgreSQL ANSI" rukht
    echo
    source_of RukhtPgUnicode "PostgreSQL Unicode" rukht
    echo
    source_of RukhtPgLatin1 "PostgreSQL ANSI" rukht_latin1
    echo
    source_of RukhtPgLogin "PostgreSQL ANSI" rukht
    printf 'Username = %s\nPassword = %s\n' "$user" "$password"
  } >"$state/odbc.ini"
}

start() {
  [ -f "$state/server" ] && stop
  mkdir -p "$state"
  local bin cluster password who
  bin=$(bin_folder)
  cluster=$(mktemp -d /tmp/rukht-pg.XXXXXX)
  chmod 711 "$cluster"  # the socket is reached through it; the data folder inside stays private
  password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
  who=$(server_user)
  [ -z "$who" ] || chown "$who" "$cluster"
  (umask 077 && printf 'kind=postgresql\ncluster=%s\nsocket=%s\nport=%s\nuser=%s\npassword=%s\nbin=%s\n' \
    "$cluster" "$cluster" "$port" "$user" "$password" "$bin" >"$state/server")
  printf '%s\n' "$password" >"$cluster/password"
  [ -z "$who" ] || chown "$who" "$cluster/password"
  chmod 600 "$cluster/password"
  if ! as_server "$bin/initdb" -D "$cluster/data" -U "$user" --pwfile="$cluster/password" \
    -A scram-sha-256 -E UTF8 --locale=C -N >"$cluster/initdb.log" 2>&1; then
    cat "$cluster/initdb.log" >&2
    fail "initdb failed"
  fi
  rm -f "$cluster/password"
  run_pg_ctl "$cluster" -w -t 60 -o "$(server_options "$cluster")" start
  sql "CREATE DATABASE rukht"
  sql "CREATE DATABASE rukht_latin1 ENCODING 'LATIN1' LOCALE 'C' TEMPLATE template0"
  write_odbc_files "$cluster" "$password"
}

stop() {
  [ -f "$state/server" ] || return 0
  local cluster
  cluster=$(value cluster)
  if [ -d "$cluster/data" ]; then
    as_server "$(value bin)/pg_ctl" -D "$cluster/data" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
  fi
  case "$cluster" in /tmp/rukht-pg.*) rm -rf "$cluster" ;; esac
  rm -f "$state/server" "$state/odbc.ini" "$state/odbcinst.ini"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  halt) run_pg_ctl "$(value cluster)" -m immediate -w -t 60 stop ;;
  resume) run_pg_ctl "$(value cluster)" -w -t 60 -o "$(server_options "$(value cluster)")" start ;;
  *) fail "unknown command $command" ;;
esac
