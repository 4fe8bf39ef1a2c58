#!/usr/bin/env bash
# The library as another project uses it: `cmake --install` into a temporary prefix, the tree
# moved elsewhere (nothing may point back at the prefix it was installed to), then the C
# example host built against it with CMake's find_package and with pkg-config, and each host,
# the Python ctypes host and the installed rukht program run against the installed simulated
# terminal: an upload and a download each. The moved programs speak Japanese in a Japanese
# locale from the catalogues installed beside them.
#   install_test.sh BUILD_DIR SOURCE_DIR WITH_GTK_MODULE(0|1)
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
with_gtk_module=${3:-0}
work=$(mktemp -d /tmp/rukht-install-XXXXXX)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/staged" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
# The service unit names the program where this install put it (systemd needs the absolute
# path), checked where it was installed; it is the one installed file that names the prefix.
unit="$work/staged/lib/systemd/system/rukht-serve.service"
grep -qx "ExecStart=$work/staged/bin/rukht serve --journal /var/lib/rukht/serve.journal /etc/rukht/jobs" "$unit" ||
  fail "rukht-serve.service does not name the installed program: $(grep '^Exec' "$unit")"
if command -v systemd-analyze >/dev/null; then
  # Verified where it was installed (systemd checks that the programs it names are there).
  SYSTEMD_LOG_LEVEL=warning systemd-analyze verify "$unit" 2>&1 ||
    fail "systemd-analyze verify rejects rukht-serve.service"
fi
mv "$work/staged" "$work/moved"
prefix="$work/moved"

# What a user of the library finds there.
lib=$(ls -d "$prefix"/lib*/libRukHTCom.so.1.0.0) || fail "no libRukHTCom.so.1.0.0"
libdir=$(dirname "$lib")
[ "$(readlink "$libdir/libRukHTCom.so.1")" = libRukHTCom.so.1.0.0 ] || fail "libRukHTCom.so.1 link"
[ "$(readlink "$libdir/libRukHTCom.so")" = libRukHTCom.so.1 ] || fail "libRukHTCom.so link"
objdump -p "$lib" | grep -q 'SONAME *libRukHTCom.so.1$' || fail "soname"
for f in include/RukHTCom.h bin/rukht bin/rukht-sim lib/systemd/system/rukht-serve.service; do [ -e "$prefix/$f" ] || fail "missing $f"; done
for f in libXlsCrt2.so libHUDUTY.so; do [ -e "$libdir/$f" ] || fail "missing companion $f"; done
if [ "$with_gtk_module" = 1 ]; then
  [ -e "$libdir/libRukHTComGtk.so" ] || fail "missing the dialog module libRukHTComGtk.so"
fi
if grep -rl --binary-files=text --exclude=rukht-serve.service "$work/staged" "$prefix" >/dev/null; then
  fail "installed files name the prefix they were installed to: $(grep -rl --binary-files=text --exclude=rukht-serve.service "$work/staged" "$prefix")"
fi

# The C host, both ways.
cmake -S "$source/examples/c" -B "$work/host-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/host-cmake.log" 2>&1 || { cat "$work/host-cmake.log"; fail "find_package(RukHTCom)"; }
cmake --build "$work/host-cmake" >>"$work/host-cmake.log" 2>&1 || { cat "$work/host-cmake.log"; fail "CMake host build"; }
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion rukhtcom)" = 1.0.0 ] || fail "pkg-config version"
# As the README says for a library outside the system's folders: the run path from pkg-config.
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$work/host-pc" "$source/examples/c/transfer_host.c" \
  $(pkg-config --cflags --libs rukhtcom) -Wl,-rpath,"$(pkg-config --variable=libdir rukhtcom)" ||
  fail "pkg-config host build"

# One run of a host against a fresh simulated terminal: RUN SCENARIO HOST-ARGS...
# (the device the terminal prints stands for @DEVICE@ in the arguments).
run() {
  local scenario=$1 name=$2
  shift 2
  local out="$work/$name.out"
  "$prefix/bin/rukht-sim" --linger 0 --scenario "$scenario" >"$work/$name.sim" 2>&1 &
  local simPid=$! device=""
  for _ in $(seq 1000); do
    device=$(head -n 1 "$work/$name.sim")
    [[ $device == /* ]] && break
    sleep 0.01
  done
  [[ $device == /* ]] || fail "$name: no device from rukht-sim: $(cat "$work/$name.sim")"
  local args=()
  for a in "$@"; do args+=("${a//@DEVICE@/$device}"); done
  local status=0
  "${args[@]}" >"$out" 2>"$work/$name.err" || status=$?
  wait "$simPid" || fail "$name: the simulated terminal failed: $(cat "$work/$name.sim")"
  [ $status -eq 0 ] || { cat "$out" "$work/$name.err"; fail "$name: exit status $status"; }
  cat "$out"
}

export RUKHTCOM_LIBRARY="$lib"
hosts=(
  "cmake|$work/host-cmake/transfer_host"
  "pkgconfig|$work/host-pc"
  "python|python3 $source/examples/python/transfer_host.py"
)
for entry in "${hosts[@]}"; do
  name=${entry%%|*}
  read -r -a host <<<"${entry#*|}"
  mkdir -p "$work/$name"
  result=$(run upload "$name-upload" "${host[@]}" upload @DEVICE@ "$work/$name")
  [[ $result == *"RukHTCom 1.0.0: 0, 3 records"* ]] || fail "$name upload: $result"
  [ "$(grep -c . "$work/$name/DATA.CSV")" = 3 ] || fail "$name upload: DATA.CSV has not 3 lines"
  result=$(run "download=output=$work/$name/received.txt" "$name-download" \
    "${host[@]}" download @DEVICE@ "$work/$name/DATA.CSV")
  [[ $result == *": 0, 3 records"* ]] || fail "$name download: $result"
  # What the terminal received is the terminal form of what was uploaded.
  expected=$(tr -d '"\r' <"$work/$name/DATA.CSV")
  [ "$(cat "$work/$name/received.txt")" = "$expected" ] || fail "$name download: terminal received $(cat "$work/$name/received.txt")"
  # A relative folder means the folder the host was started in.
  mkdir -p "$work/relative-$name"
  result=$(run upload "$name-relative" env -C "$work" "${host[@]}" upload @DEVICE@ "relative-$name")
  [ "$(grep -c . "$work/relative-$name/DATA.CSV")" = 3 ] || fail "$name upload into a relative folder: $result"
  # A folder that is not there: the host says so and names it, before the terminal is called.
  status=0
  "${host[@]}" upload /nonexistent/device "$work/no-such-folder" >"$work/$name-nofolder.out" 2>&1 || status=$?
  [ $status -eq 1 ] && grep -q "$work/no-such-folder" "$work/$name-nofolder.out" ||
    fail "$name upload into a missing folder: status $status, $(cat "$work/$name-nofolder.out")"
done

# The Python host without its library: a message that says how to point at it, no traceback.
status=0
RUKHTCOM_LIBRARY="$work/none/libRukHTCom.so.1" python3 "$source/examples/python/transfer_host.py" \
  upload /dev/null "$work" >"$work/python-nolib.out" 2>&1 || status=$?
[ $status -eq 1 ] && grep -q "RUKHTCOM_LIBRARY" "$work/python-nolib.out" && ! grep -q Traceback "$work/python-nolib.out" ||
  fail "python host without its library: status $status, $(cat "$work/python-nolib.out")"

# The installed program finds the installed library by itself.
[[ $("$prefix/bin/rukht" --version) == "rukht 1.0.0" ]] || fail "installed rukht --version: $("$prefix/bin/rukht" --version 2>&1)"

# Manual pages that format without a warning, and bash completion that completes commands,
# a command's options (read from its help) and the values of a choice.
for page in rukht rukht-sim; do
  man1="$prefix/share/man/man1/$page.1"
  [ -e "$man1" ] || fail "missing manual page $page.1"
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$man1" 2>&1) || fail "$page.1 does not format"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
# The programs' words in Japanese from the moved tree: the catalogues beside it, found relative
# to the programs, and the Japanese manual pages where man looks for them.
if [ -d "$build/locale" ]; then
  for language in ja en; do
    [ -e "$prefix/share/locale/$language/LC_MESSAGES/rukht.mo" ] || fail "missing the $language catalogue"
  done
  for program in rukht rukht-sim; do
    case $program in rukht) word="commands:"; args=(help) ;; *) word="no scenario given"; args=() ;; esac
    japanese=$(TEXTDOMAINDIR="$prefix/share/locale" LC_ALL=ja_JP.UTF-8 gettext -d rukht "$word")
    [ "$japanese" != "$word" ] || fail "the installed Japanese catalogue has no '$word'"
    said=$(LC_ALL=ja_JP.UTF-8 LANGUAGE= "$prefix/bin/$program" "${args[@]}" 2>&1 || true)
    [[ $said == *"$japanese"* ]] || fail "installed $program in a Japanese locale: $said"
  done
fi
if [ -d "$build/man/ja" ]; then
  for page in rukht rukht-sim; do
    page_ja="$prefix/share/man/ja/man1/$page.1"
    [ -e "$page_ja" ] || fail "missing the Japanese manual page $page.1"
    warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page_ja" 2>&1) || fail "ja/$page.1 does not format"
    [ -z "$warnings" ] || fail "ja/$page.1: $warnings"
  done
fi
completion="$prefix/share/bash-completion/completions/rukht"
[ -e "$completion" ] || fail "missing bash completion"
complete_words() {  # WORD... : what completing the last word offers
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _rukht; echo "${COMPREPLY[*]}"' \
    _ "$completion" "$prefix/bin/rukht" "$@"
}
[ "$(complete_words up)" = upload ] || fail "completion of up: $(complete_words up)"
[ "$(complete_words upload --overw)" = --overwrite ] || fail "completion of --overw: $(complete_words upload --overw)"
[ "$(complete_words download --encoding u)" = utf-8 ] || fail "completion of --encoding u"
[ "$(complete_words settings "")" = "show write --help" ] || fail "completion after settings: $(complete_words settings "")"
echo "install test passed"
