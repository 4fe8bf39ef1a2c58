#!/bin/sh
# Writing 65,535 rows of 10 cells through our entry points against xlwt, reading them back
# against xlrd; each phase its own process under /usr/bin/time -v (elapsed time, peak memory).
# The runs go round the phases one after the other, so that a change in the host's load falls
# on every phase alike. Given an earlier build tree, its xlsbook_bench is measured in the same
# rounds ("before-write", "before-read"), for comparing two versions of the library.
#   bench/xlsbook_bench.sh [BUILD_DIR] [ROWS] [RUNS] [EARLIER_BUILD_DIR]
set -e
build=${1:-build}
rows=${2:-65535}
runs=${3:-3}
before=${4:-}
here=$(dirname "$0")
work=$(mktemp -d /tmp/xlsbook-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

measure() {  # label command...: prints "label seconds kilobytes" for one run
    label=$1
    shift
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time"
    secs=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time" | awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    echo "$label $secs $kb"
}

phases="ours-write xlwt-write ours-read xlrd-read ours-read-xlwt-file"
[ -n "$before" ] && phases="$phases before-write before-read"
for i in $(seq "$runs"); do
    measure ours-write "$build/xlsbook_bench" write "$work/ours.xls" "$rows"
    measure xlwt-write /usr/bin/python3 "$here/xlsbook_bench.py" write "$work/xlwt.xls" "$rows"
    measure ours-read "$build/xlsbook_bench" read "$work/ours.xls" "$rows"
    measure xlrd-read /usr/bin/python3 "$here/xlsbook_bench.py" read "$work/ours.xls" "$rows"
    measure ours-read-xlwt-file "$build/xlsbook_bench" read "$work/xlwt.xls" "$rows"
    if [ -n "$before" ]; then
        measure before-write "$before/xlsbook_bench" write "$work/before.xls" "$rows"
        measure before-read "$before/xlsbook_bench" read "$work/before.xls" "$rows"
    fi
done >"$work/all"

median() { grep "^$1 " "$work/all" | awk '{ print $'"$2"' }' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf "%-20s %10s %12s\n" phase "median s" "peak MB"
for p in $phases; do
    printf "%-20s %10s %12.1f\n" "$p" "$(median $p 2)" "$(echo "$(median $p 3) / 1024" | bc -l)"
done
awk -v w1="$(median ours-write 2)" -v w2="$(median xlwt-write 2)" -v r1="$(median ours-read 2)" -v r2="$(median xlrd-read 2)" \
    'BEGIN { printf "write: xlwt / ours = %.1f   read: xlrd / ours = %.1f\n", w2 / w1, r2 / r1 }'
echo "file sizes: ours $(stat -c %s "$work/ours.xls") bytes, xlwt $(stat -c %s "$work/xlwt.xls") bytes"
