#!/usr/bin/env bash
# The DLL's dialogs on a display under Wine: Xvfb for the display, simulated terminals of the
# Linux build on COM ports of a Wine prefix of their own (a display-less Wine server of the
# other tests must not own this one's desktop), dialog_driver.exe acting as the user, and
# xdotool as the user's keyboard (the driver asks for a key through a file, keys.request).
#
#   wine_dialogs.sh [PICTURES]     PICTURES: a folder for .png pictures of every dialog
#
# Environment: RUKHT_WIN_BUILD (this build), RUKHT_LINUX_BUILD (the build with rukht-sim),
# RUKHT_SOURCE (the source tree), RUKHT_WINE_CODE_PAGE (932 unless 1252: the system's ANSI
# code page, wine_run.sh; under 1252 the cancelled upload, which does not depend on it, is left
# out).
set -euo pipefail
win=$RUKHT_WIN_BUILD
sim=$RUKHT_LINUX_BUILD/rukht-sim
prefix=$win/wine-dialogs
code_page=${RUKHT_WINE_CODE_PAGE:-932}
work=$win/wine-cases/dialogs-$code_page
pictures=${1:-}
rm -rf "$work"
mkdir -p "$work" "$prefix/lines"
upload_port=1 cancel_port=2 keys_port=3
[ "$code_page" = 932 ] || cancel_port=0

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/sim*.err; do [ -s "$f" ] && sed "s/^/  $(basename "$f"): /" "$f" >&2; done
  for f in "$work"/sim*.transcript; do [ -s "$f" ] && tail -n 4 "$f" | sed "s/^/  $(basename "$f"): /" >&2; done
  exit 1
}

pids=()
declare -A sim_pid
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

[ -x "$sim" ] || fail "no simulated terminal at $sim (build the Linux tree first)"
command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/install-deps.sh)"
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/install-deps.sh)"

# A display of our own; Xvfb prints the number it chose.
exec 8> >(cat >"$work/display")
Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 8>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -n 1 "$work/display")"

# Starts a simulated terminal and points COM<port> at its line.
start_terminal() {
  local port=$1
  shift
  # The terminal waits while the driver looks at every dialog before it runs the transfer.
  "$sim" --expect-timeout 120000 --transcript "$work/sim$port.transcript" "$@" >"$work/sim$port.out" 2>"$work/sim$port.err" &
  pids+=($!)
  sim_pid[$port]=$!
  for _ in $(seq 100); do [ -s "$work/sim$port.out" ] && break; sleep 0.05; done
  local device
  device=$(head -n 1 "$work/sim$port.out")
  [ -n "$device" ] || fail "the simulated terminal of COM$port printed no device"
  ln -sfn "$device" "$prefix/lines/com$port"
}
start_terminal $upload_port --scenario upload=name=STOCK,count=300,size=40
[ "$cancel_port" = 0 ] || start_terminal $cancel_port --scenario upload=name=SLOW,count=400,size=40,pause=40
# Slow enough for the driver to see where the focus is during the run.
start_terminal $keys_port --scenario upload=name=KEYS,count=30,size=40,pause=40

run=(bash "$RUKHT_SOURCE/tests/windows/wine_run.sh" "$prefix")
# The dialog font, "ＭＳ Ｐゴシック", is drawn with the Japanese Gothic of the machine.
RUKHT_WINE_DISPLAY=$display "${run[@]}" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
  /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1 || true

# No window manager runs on the display: Wine draws the title bars and frames itself.
RUKHT_WINE_DISPLAY=$display "${run[@]}" reg add 'HKCU\Software\Wine\X11 Driver' \
  /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 || true

# The user's keyboard: each key the driver asks for is typed on the display, into the window
# that has the keyboard there, once the Wine window of the dialog has it.
serve_keys() {
  while :; do
    if [ -f "$work/keys.request" ]; then
      local key
      key=$(cat "$work/keys.request")
      DISPLAY=$display xdotool key --clearmodifiers "$key" >>"$work/xdotool.log" 2>&1 || true
      rm -f "$work/keys.request"
    fi
    sleep 0.05
  done
}
serve_keys &
pids+=($!)

win_work="Z:${work//\//\\}"
win_pictures=""
[ -n "$pictures" ] && mkdir -p "$pictures" && win_pictures="Z:${pictures//\//\\}"
(cd "$win" && RUKHT_WINE_DISPLAY=$display timeout 150 "${run[@]}" ./dialog_driver.exe \
  $upload_port $cancel_port $keys_port "$win_work" $win_pictures) | iconv -f CP932 -t UTF-8 -c | tee "$work/driver.out"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "the dialogs did not do what a user asked (status $status)"

# The terminal of the cancelled upload got "CAN" last.
last_host_line() {
  python3 - "$1" <<'PY'
import re, sys
entry = re.compile(r'^\s*\d+ ms host\s+\d+[ ?] (.*)$')
sent = ''.join(m.group(1) for m in map(entry.match, open(sys.argv[1], encoding='latin-1').read().splitlines()) if m)
lines = [line for line in sent.replace('\\n', '').split('\\r') if line]
print(lines[-1] if lines else '')
PY
}
# (The terminal has written its whole transcript once it has ended.)
if [ "$cancel_port" != 0 ]; then
  wait "${sim_pid[$cancel_port]}" || true
  last=$(last_host_line "$work/sim$cancel_port.transcript")
  [ "$last" = CAN ] || fail "the cancelled terminal's last line from the host was '$last', not CAN"
fi

# Pictures: .bmp from the driver, .png for the documentation.
if [ -n "$pictures" ]; then
  for bmp in "$pictures"/*.bmp; do
    python3 "$RUKHT_SOURCE/tests/windows/bmp_to_png.py" "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
echo "dialogs: every check held"
