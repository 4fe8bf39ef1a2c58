#!/usr/bin/env bash
# A throw-away MariaDB server for the tests, the counterpart of pg_server.sh: a data folder in a
# new temporary folder, reached only on a Unix socket there (no network), run by an
# unprivileged user (mysql, or nobody, when the tests run as root), with a password made for it,
# and its data sources in an odbc.ini of its own. Its sql_mode is the least strict one (which
# stores "?" for a character a latin1 column cannot hold): the store must make its sessions
# strict.
#
#   mariadb_server.sh start STATE    makes and starts it (a server STATE still names is stopped first)
#   mariadb_server.sh stop STATE     stops it and removes its data; harmless when none runs
#   mariadb_server.sh halt STATE     kills it at once, as a crash would (the data stays)
#   mariadb_server.sh resume STATE   starts a halted one again
#
# STATE then holds odbcinst.ini (MariaDB's driver), odbc.ini (the data sources below) and
# `server`, key=value lines: kind, cluster, socket, user, password, client.
#   RukhtMy         the database rukht (utf8mb4)
#   RukhtMyLatin1   the database rukht_latin1 (latin1)
#   RukhtMyLogin    as RukhtMy, with the user name and password in the data source
set -euo pipefail
umask 077  # the state holds the password

command=${1:?start, stop, halt or resume}
state=${2:?the state folder}
user=rukht

fail() {
  echo "mariadb_server.sh: $*" >&2
  exit 1
}

program() {
  local p
  for p in "$@"; do
    if command -v "$p" >/dev/null 2>&1; then command -v "$p"; return; fi
    if [ -x "/usr/sbin/$p" ]; then echo "/usr/sbin/$p"; return; fi
  done
  fail "no $1 (Debian's mariadb-server: scripts/install-deps.sh)"
}

driver_library() {
  local f
  for f in /usr/lib/*/odbc/libmaodbc.so /usr/lib/odbc/libmaodbc.so; do
    if [ -f "$f" ]; then echo "$f"; return; fi
  done
  fail "no libmaodbc.so (Debian's odbc-mariadb: scripts/install-deps.sh)"
}

# As root the server is told to switch to an unprivileged user.
server_user() {
  if [ "$(id -u)" -ne 0 ]; then return; fi
  if id mysql >/dev/null 2>&1; then echo mysql; else echo nobody; fi
}

value() { sed -n "s/^$1=//p" "$state/server"; }

run_server() {
  local cluster who
  cluster=$(value cluster)
  who=$(server_user)
  rm -f "$cluster/sock"
  # setsid: the server outlives this script and the test that started it.
  setsid "$(program mariadbd mysqld)" --no-defaults --datadir="$cluster/data" --socket="$cluster/sock" \
    --skip-networking --pid-file="$cluster/pid" --log-error="$cluster/server.log" \
    --innodb-buffer-pool-size=16M --innodb-log-file-size=8M --innodb-flush-log-at-trx-commit=2 \
    --skip-log-bin --sql-mode= ${who:+--user=$who} </dev/null >/dev/null 2>&1 &
  local i
  for i in $(seq 300); do
    if "$(value client)" --no-defaults -S "$cluster/sock" -u root "$@" -e "SELECT 1" >/dev/null 2>&1; then return; fi
    sleep 0.1
  done
  cat "$cluster/server.log" >&2 2>/dev/null || true
  fail "the server did not start"
}

as_root() {
  "$(value client)" --no-defaults -S "$(value socket)" -u root -p"$(value password)" -e "$1"
}

write_odbc_files() {
  local cluster=$1 password=$2
  printf '[MariaDB]\nDriver = %s\n' "$(driver_library)" >"$state/odbcinst.ini"
  source_of() {
    printf '[%s]\nDriver = MariaDB\nSocket = %s\nDatabase = %s\n' "$1" "$cluster/sock" "$2"
  }
  {
    source_of RukhtMy rukht
    echo
    source_of RukhtMyLatin1 rukht_latin1
    echo
    source_of RukhtMyLogin rukht
    printf 'User = %s\nPassword = %s\n' "$user" "$password"
  } >"$state/odbc.ini"
}

start() {
  [ -f "$state/server" ] && stop
  mkdir -p "$state"
  local cluster password who
  cluster=$(mktemp -d /tmp/rukht-my.XXXXXX)
  chmod 711 "$cluster"  # the socket is reached through it; the data folder inside stays private
  password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
  who=$(server_user)
  [ -z "$who" ] || chown "$who" "$cluster"
  printf 'kind=mariadb\ncluster=%s\nsocket=%s\nuser=%s\npassword=%s\nclient=%s\n' \
    "$cluster" "$cluster/sock" "$user" "$password" "$(program mariadb mysql)" >"$state/server"
  if ! "$(program mariadb-install-db mysql_install_db)" --no-defaults --datadir="$cluster/data" \
    --auth-root-authentication-method=normal --skip-test-db ${who:+--user=$who} >"$cluster/install.log" 2>&1; then
    cat "$cluster/install.log" >&2
    fail "mariadb-install-db failed"
  fi
  run_server
  # root had no password until now; the socket's folder is not listed to others meanwhile.
  "$(value client)" --no-defaults -S "$cluster/sock" -u root -e "
    CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
    GRANT ALL ON *.* TO '$user'@'localhost';
    ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
    CREATE DATABASE rukht CHARACTER SET utf8mb4;
    CREATE DATABASE rukht_latin1 CHARACTER SET latin1;"
  write_odbc_files "$cluster" "$password"
}

kill_server() {
  local cluster pid i
  cluster=$(value cluster)
  [ -f "$cluster/pid" ] || return 0
  pid=$(cat "$cluster/pid")
  kill -9 "$pid" 2>/dev/null || true
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$cluster/pid"
}

stop() {
  [ -f "$state/server" ] || return 0
  local cluster
  cluster=$(value cluster)
  kill_server
  case "$cluster" in /tmp/rukht-my.*) rm -rf "$cluster" ;; esac
  rm -f "$state/server" "$state/odbc.ini" "$state/odbcinst.ini"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  halt) kill_server ;;
  resume) run_server -p"$(value password)" ;;
  *) fail "unknown command $command" ;;
esac
