#!/bin/sh
# Writing 65,535 rows of 10 cells through our entry points against xlwt and LibreOffice, reading
# them back against xlrd and LibreOffice, each beside its floor (xlsbook_bench floor-write: the
# same cells formatted the same way and as many bytes as our book written and synced;
# floor-read: the book's bytes read and the cells formatted). Each phase is its own process
# under /usr/bin/time -v (elapsed time, peak memory). The runs go round the phases one after the
# other, so that a change in the host's load falls on every phase alike. Given an earlier build
# tree, its xlsbook_bench is measured in the same rounds ("before-write", "before-read"), for
# comparing two versions of the library. LibreOffice is left out when soffice is missing or
# XLSBOOK_BENCH_SOFFICE=0.
#   bench/xlsbook_bench.sh [BUILD_DIR] [ROWS] [RUNS] [EARLIER_BUILD_DIR]
set -e
build=${1:-build}
rows=${2:-65535}
runs=${3:-3}
before=${4:-}
here=$(dirname "$0")
work=$(mktemp -d /tmp/xlsbook-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
soffice=
if [ "${XLSBOOK_BENCH_SOFFICE:-1}" != 0 ] && command -v soffice >/dev/null; then
    soffice="soffice --headless --norestore -env:UserInstallation=file://$work/profile"
    /usr/bin/python3 "$here/xlsbook_bench.py" csv "$work/cells.csv" "$rows"
    mkdir "$work/lo-write" "$work/lo-read"
    $soffice --convert-to xls --outdir "$work/lo-write" "$work/cells.csv" >/dev/null 2>&1  # makes the profile
fi

measure() {  # label command...: prints "label seconds kilobytes" for one run (wall clock, process start included)
    label=$1
    shift
    start=$(date +%s%N)
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time"
    secs=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    echo "$label $secs $kb"
}

phases="ours-write floor-write xlwt-write ours-read floor-read xlrd-read ours-read-xlwt-file"
[ -n "$soffice" ] && phases="$phases lo-write lo-read"
[ -n "$before" ] && phases="$phases before-write before-read"
for i in $(seq "$runs"); do
    measure ours-write "$build/xlsbook_bench" write "$work/ours.xls" "$rows"
    measure floor-write "$build/xlsbook_bench" floor-write "$work/floor.bin" "$rows" "$(stat -c %s "$work/ours.xls")"
    measure xlwt-write /usr/bin/python3 "$here/xlsbook_bench.py" write "$work/xlwt.xls" "$rows"
    measure ours-read "$build/xlsbook_bench" read "$work/ours.xls" "$rows"
    measure floor-read "$build/xlsbook_bench" floor-read "$work/ours.xls" "$rows"
    measure xlrd-read /usr/bin/python3 "$here/xlsbook_bench.py" read "$work/ours.xls" "$rows"
    measure ours-read-xlwt-file "$build/xlsbook_bench" read "$work/xlwt.xls" "$rows"
    if [ -n "$soffice" ]; then
        measure lo-write $soffice --convert-to 'xls:MS Excel 97' --infilter=CSV:44,34,76,1 \
            --outdir "$work/lo-write" "$work/cells.csv"
        measure lo-read $soffice --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' \
            --outdir "$work/lo-read" "$work/ours.xls"
    fi
    if [ -n "$before" ]; then
        measure before-write "$before/xlsbook_bench" write "$work/before.xls" "$rows"
        measure before-read "$before/xlsbook_bench" read "$work/before.xls" "$rows"
    fi
done >"$work/all"

# figures COLUMN PHASE: min and median of a phase's runs
figures() { grep "^$2 " "$work/all" | awk '{ print $'"$1"' }' | sort -n | awk '{ a[NR] = $1 } END { print a[1], a[int((NR + 1) / 2)] }'; }
size=$(wc -c <"$work/ours.xls")
printf "%-20s %8s %8s %10s %10s %8s\n" phase "min s" "median s" "min MB" "median MB" "x file"
for p in $phases; do
    set -- $(figures 2 "$p") $(figures 3 "$p")
    printf "%-20s %8s %8s %10.1f %10.1f %8.2f\n" "$p" "$1" "$2" "$(echo "$3 / 1024" | bc -l)" \
        "$(echo "$4 / 1024" | bc -l)" "$(echo "$4 * 1024 / $size" | bc -l)"
done
ratio() { set -- $(figures 2 "$1") $(figures 2 "$2"); awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN { printf "%.2f (min) %.2f (median)", a / c, b / d }'; }
echo "write: ours / floor = $(ratio ours-write floor-write); xlwt / ours = $(ratio xlwt-write ours-write)"
echo "read: ours / floor = $(ratio ours-read floor-read); xlrd / ours = $(ratio xlrd-read ours-read)"
echo "file sizes: ours $size bytes, xlwt $(wc -c <"$work/xlwt.xls") bytes; \"x file\": median peak / our book's size"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
