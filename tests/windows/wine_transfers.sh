#!/usr/bin/env bash
# The DLLs as a Windows host uses them, under Wine: dll_host.exe loads RukHTCom.dll and runs one
# case against the Linux build's simulated terminal, whose pseudo-terminal is COM<port> of the
# Wine prefix. Every case has a port and a folder of its own, so the cases run in parallel (a
# case run under both code pages uses its port in each: those two runs take turns). The folder
# is a temporary one, removed when the case ends, so that no copy of a DLL stays behind.
#
#   wine_transfers.sh CASE PORT
#
# Environment: RUKHT_WIN_BUILD (this build), RUKHT_LINUX_BUILD (the build with rukht-sim),
# RUKHT_SOURCE (the source tree, for the export lists), RUKHT_WINE_CODE_PAGE (932 unless
# 1252: the system's ANSI code page, wine_run.sh).
set -euo pipefail
case_name=$1
port=$2
win=$RUKHT_WIN_BUILD
sim=$RUKHT_LINUX_BUILD/rukht-sim
prefix=$win/wine
run=(bash "$RUKHT_SOURCE/tests/windows/wine_run.sh" "$prefix")

work=$(mktemp -d "${TMPDIR:-/tmp}/rukht-wine-$case_name-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The first use of the prefix makes it (seconds): before any simulated terminal starts waiting.
"${run[@]}" --prepare
# The case's folder as Wine names it (drive Z: is the Linux root).
win_work="Z:${work//\//\\}"

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/sim.err" ] && sed 's/^/  sim: /' "$work/sim.err" >&2
  exit 1
}

# Starts the simulated terminal with the given arguments and points COM<port> at its line, by
# a link the terminal removes before its line closes: a host that starts after the terminal
# ended (Wine can be slow to start) finds no device, where the pseudo-terminal's number may
# already be another program's.
terminals=0
start_terminal() {
  [ -x "$sim" ] || fail "no simulated terminal at $sim (build the Linux tree first)"
  rm -f "$work/sim.out"  # a case may start a second terminal: never read the first one's line
  terminals=$((terminals + 1))
  "$sim" --link "$work/line$terminals" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/sim.out" ] && break
    sleep 0.05
  done
  local device
  device=$(head -n 1 "$work/sim.out")
  [ -n "$device" ] || fail "the simulated terminal printed no device"
  mkdir -p "$prefix/lines"
  ln -sfn "$device" "$prefix/lines/com$port"
}

# Waits for the simulated terminal and fails when its scenario failed.
terminal_passed() {
  wait "$sim_pid" || fail "the simulated terminal's scenario failed"
}

host() {
  (cd "$win" && "${run[@]}" ./dll_host.exe --port "$port" "$@") | tee "$work/host.out"
  return "${PIPESTATUS[0]}"
}

# Records with double-byte text, among them characters whose second byte is "\".
make_records() {
  printf '%s\n' "4901234567894,表示板,12" "4901234567900,ソース,30" "4901234567917,性能,7" |
    iconv -f UTF-8 -t CP932 >"$1"
}

# The first sheet of workbook $1, read by an independent reader, holds the records of $2.
workbook_holds() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
rows = [[str(c.value) for c in sheet.row(r)] for r in range(sheet.nrows)]
wanted = [line.split(',') for line in open(sys.argv[2], encoding='cp932').read().splitlines()]
got = [[v[:-2] if v.endswith('.0') else v for v in row] for row in rows]
if got != wanted:
    print('rows', got, 'wanted', wanted)
    sys.exit(1)
EOF
}

# The CSV form of the records: every field quoted, CR LF line ends.
quoted_csv() {
  sed -e 's/^/"/' -e 's/,/","/g' -e 's/$/"\r/' "$1"
}

case $case_name in
exports)
  # Every name of each export list at its ordinal, nothing else exported.
  (cd "$win" && "${run[@]}" ./dll_host.exe exports RukHTCom.dll "Z:${RUKHT_SOURCE//\//\\}\\library\\RukHTCom.def")
  (cd "$win" && "${run[@]}" ./dll_host.exe exports XlsCrt2.DLL "Z:${RUKHT_SOURCE//\//\\}\\xlsbook\\XlsCrt2.def")
  (cd "$win" && "${run[@]}" ./dll_host.exe exports HUDUTY.dll "Z:${RUKHT_SOURCE//\//\\}\\huduty\\HUDUTY.def")
  ;;
upload-csv)
  make_records "$work/records.txt"
  # A folder and a file named in double-byte characters that end in the separator's byte.
  # (Arguments are UTF-8 here; Wine hands them to the program in its code page, 932.)
  mkdir -p "$work/表ソ"
  start_terminal --scenario "upload=records=$work/records.txt"
  host upload-csv "$win_work\\表ソ" "能力.CSV" || fail "the upload failed"
  terminal_passed
  [ -f "$work/表ソ/能力.CSV" ] || fail "no file $work/表ソ/能力.CSV"
  [ "$(ls -A "$work/表ソ")" = 能力.CSV ] || fail "other files in 表ソ: $(ls -A "$work/表ソ")"
  cmp <(quoted_csv "$work/records.txt") "$work/表ソ/能力.CSV" || fail "the CSV file differs"

  # A bare file name lands in the folder of the host program, not in the current folder: the
  # program is "表示.exe" in the folder "表示ソ", so that its path holds the byte of "\" as
  # the second byte of a double-byte character both in the folder's name and after the last
  # separator.
  mkdir -p "$work/表示ソ" "$work/elsewhere"
  cp "$win/dll_host.exe" "$work/表示ソ/表示.exe"
  cp "$win/RukHTCom.dll" "$work/表示ソ/"
  start_terminal --scenario "upload=records=$work/records.txt"
  (cd "$work/elsewhere" && "${run[@]}" "$work/表示ソ/表示.exe" --port "$port" upload-csv "" "能力.CSV") |
    tee "$work/host.out"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "the upload by a bare file name failed"
  terminal_passed
  [ -f "$work/表示ソ/能力.CSV" ] || fail "no file 能力.CSV in the host program's folder"
  cmp <(quoted_csv "$work/records.txt") "$work/表示ソ/能力.CSV" || fail "the CSV file differs"
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "a file landed in the current folder"
  ;;
download-csv)
  # From a folder and a file named in double-byte characters that end in the separator's byte.
  make_records "$work/records.txt"
  mkdir -p "$work/表ソ"
  quoted_csv "$work/records.txt" >"$work/表ソ/能力.CSV"
  start_terminal --scenario "download=output=$work/received.txt"
  host download-csv "$win_work\\表ソ\\能力.CSV" || fail "the download failed"
  terminal_passed
  cmp "$work/records.txt" "$work/received.txt" || fail "the terminal stored other records"
  ;;
upload-xls)
  make_records "$work/records.txt"
  start_terminal --scenario "upload=records=$work/records.txt"
  host upload-xls "$win_work" "stock.xls" || fail "the upload failed"
  terminal_passed
  workbook_holds "$work/stock.xls" "$work/records.txt" || fail "the workbook differs"
  ;;
companions)
  # A host in another folder loads RukHTCom.dll by its full path: the DLL finds XlsCrt2.DLL
  # beside itself (in a folder whose name has double-byte characters ending in the byte of
  # "\"), where neither the host's folder nor the current one has it; the workbook library
  # names its file in double-byte characters too.
  make_records "$work/records.txt"
  mkdir -p "$work/部品ソ" "$work/host" "$work/elsewhere"
  cp "$win/RukHTCom.dll" "$win/XlsCrt2.DLL" "$work/部品ソ/"
  cp "$win/dll_host.exe" "$work/host/"
  start_terminal --scenario "upload=records=$work/records.txt"
  (cd "$work/elsewhere" && "${run[@]}" "$work/host/dll_host.exe" --port "$port" \
    --library "$win_work\\部品ソ\\RukHTCom.dll" upload-xls "$win_work" "在庫表.xls") | tee "$work/host.out"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "the upload through the companion beside the DLL failed"
  terminal_passed
  workbook_holds "$work/在庫表.xls" "$work/records.txt" || fail "the workbook differs"
  ;;
upload-mdb)
  # Wine's odbc32 hands the calls to the host's 32-bit unixODBC, here with the SQLite driver
  # registered under the Access driver's name. The driver is a Linux program: it opens the
  # database path it is given (Z:\...) as a Linux file name, relative to the current folder,
  # where a link of that name leads to the database.
  make_records "$work/records.txt"
  printf '[Microsoft Access Driver (*.mdb)]\nDriver = %s\n' \
    /usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so >"$work/odbcinst.ini"
  : >"$work/odbc.ini"
  sqlite3 "$work/STOCK.MDB" 'CREATE TABLE stock (CODE TEXT, NAME TEXT, QTY INTEGER);'
  ln -s "$work/STOCK.MDB" "$work/$win_work\\STOCK.MDB"
  start_terminal --scenario "upload=records=$work/records.txt"
  upload_mdb() {
    (cd "$work" && ODBCSYSINI=$work ODBCINI=$work/odbc.ini \
      "${run[@]}" "$win/dll_host.exe" --port "$port" upload-mdb "$win_work\\STOCK.MDB" stock) |
      tee "$work/host.out"
    return "${PIPESTATUS[0]}"
  }
  sqlite_rows() { sqlite3 -separator , "$work/STOCK.MDB" 'SELECT * FROM stock;'; }
  if [ "${RUKHT_WINE_CODE_PAGE:-932}" = 1252 ]; then
    # The driver's ANSI calls take the system's code page, which has none of the records'
    # Japanese characters: the DLL refuses them with its message rather than store "?".
    upload_mdb && fail "Japanese records reached the driver under code page 1252"
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    iconv -f CP932 -t UTF-8 "$work/host.out" | grep -q "データベースドライバーの文字コードで表せない文字があります" ||
      fail "the failure does not say that the driver's code page lacks a character"
    [ -z "$(sqlite_rows)" ] || fail "the table holds rows: $(sqlite_rows)"
  else
    upload_mdb || fail "the upload failed"
    terminal_passed
    # The ANSI calls carry code page 932 text to the driver, which stores the bytes as they are.
    sqlite_rows >"$work/rows.txt"
    cmp "$work/records.txt" "$work/rows.txt" || fail "the table holds other rows"
  fi
  ;;
download-hex)
  # A program of 4096 bytes installed through HUDUTY.dll, which RukHTCom.dll loads at run time;
  # the terminal checks every packet and the end packet's count and checksum against what it
  # stored. Its answers (18, 60 ms each) make the install last over a second whatever the
  # machine's speed, so the 500 ms progress timer must have ticked (dll_host checks it).
  /usr/bin/python3 - "$work/APP.HEX" <<'PY'
import sys
data = bytes((i * 31 + 5) & 0xFF for i in range(4096))
def record(kind, address, payload):
    body = bytes([len(payload), address >> 8, address & 0xFF, kind]) + payload
    return ':' + (body + bytes([(-sum(body)) & 0xFF])).hex().upper() + '\r\n'
lines = [record(4, 0, bytes([0x00, 0x01]))]
lines += [record(0, 0x2000 + i, data[i:i + 16]) for i in range(0, len(data), 16)]
lines.append(record(1, 0, b''))
open(sys.argv[1], 'w', newline='').write(''.join(lines))
PY
  start_terminal --scenario "hex-install=delay=60"
  host download-hex "$win_work" "APP.HEX" || fail "the install failed, or its progress timer never ticked"
  terminal_passed
  ;;
run-setting)
  # A settings record's job run by RukHTRunComSetting, the host's __cdecl callback following it.
  make_records "$work/records.txt"
  start_terminal --scenario "upload=records=$work/records.txt"
  host run-setting "$win_work\\STOCK.CSV" || fail "the configured run failed"
  terminal_passed
  cmp <(quoted_csv "$work/records.txt") "$work/STOCK.CSV" || fail "the CSV file differs"
  ;;
run-job)
  # A job checked and run through RukHTCheckJob and RukHTRunJob, its report read by the host.
  make_records "$work/records.txt"
  start_terminal --scenario "upload=name=STOCK,records=$work/records.txt"
  host run-job "$win_work\\STOCK.CSV" || fail "the job's check, run or report was not as expected"
  terminal_passed
  cmp <(quoted_csv "$work/records.txt") "$work/STOCK.CSV" || fail "the CSV file differs"
  ;;
serial)
  # The raw serial functions on a direct line. (The RE-705 adapter's set-up is left to the
  # Linux tests: its probe must be answered within 100 ms, which a loaded machine running Wine
  # does not always manage.)
  cat >"$work/answer.script" <<'EOF'
expect ENQ
send ACK
expect XYZ
delay 1500
EOF
  start_terminal --script "$work/answer.script"
  host serial || fail "the raw serial functions"
  terminal_passed
  ;;
settings)
  # A settings file with a protected password, written and read back by the DLL.
  host settings "$win_work\\settings.rhs" || fail "the settings did not come back"
  grep -qa 'pass;word' "$work/settings.rhs" && fail "the password is stored in the clear"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
