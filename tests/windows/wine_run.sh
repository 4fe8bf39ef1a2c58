#!/usr/bin/env bash
# Runs a Windows program of the build under Wine:  wine_run.sh PREFIX PROGRAM [ARGS...]
# PREFIX is a 32-bit Wine prefix of the build folder, made on first use (which takes a while;
# "wine_run.sh PREFIX --prepare" only makes it, so that a test can do so before it starts a
# simulated terminal that waits a limited time for the host). Wine runs in a Japanese locale
# (its ANSI code page is then 932), or with RUKHT_WINE_CODE_PAGE=1252 in an English one (code
# page 1252, as on an English Windows; each program takes its code page from its own locale,
# so one prefix serves both), without debug output, and without a display unless
# RUKHT_WINE_DISPLAY names one. COM1 to COM8 of the prefix lead to the links
# PREFIX/lines/com1..com8, which a test points at the pseudo-terminal of a simulated terminal
# before it opens the port.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case ${RUKHT_WINE_CODE_PAGE:-932} in
932) export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 ;;
1252) export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 ;;
*) echo "wine_run.sh: no locale for code page $RUKHT_WINE_CODE_PAGE" >&2; exit 2 ;;
esac
# Without a display, unless the caller names one for Wine's windows (RUKHT_WINE_DISPLAY).
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${RUKHT_WINE_DISPLAY:-}" ]; then export DISPLAY=$RUKHT_WINE_DISPLAY; fi

make_prefix() {
  mkdir -p "$prefix/lines"
  wineboot -i >/dev/null 2>&1
  # Wine rewrites its dosdevices/comN links whenever its server starts; these values make the
  # mapping stick.
  for n in 1 2 3 4 5 6 7 8; do
    wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$prefix/lines/com$n" /f \
      >/dev/null 2>&1
  done
  wineserver -k || true
  wineserver -w || true
  # The links follow the values only once a Wine program has started on the restarted server,
  # and then not at once: wait for them, so that the first test of a new prefix does not open
  # the COM port before it leads to its line.
  wine cmd /c exit >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    [ "$(readlink "$prefix/dosdevices/com8")" = "$prefix/lines/com8" ] && break
    sleep 0.1
  done
  wineserver -w || true
  touch "$prefix/.ready"
}

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  [ -e "$prefix/.ready" ] || make_prefix
) 9>"$prefix.lock"
[ "${1:-}" = --prepare ] && exit 0

# The server is started here, with its output in a log of the prefix: it takes the
# pseudo-terminals it opens for its controlling terminal, and the hang-up when a simulated
# terminal closes its line makes it dump its objects onto whatever output it inherited. (When a
# server is running already this start gives way to it.)
wineserver -p3 </dev/null >>"$prefix/wineserver.log" 2>&1 || true
exec wine "$@"
