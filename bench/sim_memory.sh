#!/usr/bin/env bash
# The simulated terminal's memory over a long run: rukht-sim uploads COUNT generated records of
# 60 bytes to the ideal PC (bench_ideal_pc), then takes a download of COUNT records from it into
# an output file, on an unpaced pseudo-terminal (as fast as the line goes). rukht-sim's
# resident set (VmRSS) is sampled every second; printed: the samples after 10 s, at a quarter,
# half and three quarters of the run and at its end, and the peak (VmHWM) at the last sample.
#
#   bench/sim_memory.sh [BUILD] [COUNT]        (build 100000)
set -euo pipefail
build=${1:-build}
count=${2:-100000}
folder=$(mktemp -d /tmp/rukht-sim-memory-XXXXXX)
trap 'rm -rf "$folder"' EXIT

# One run: $1 the direction, $2 the scenario.
run() {
    local direction=$1 scenario=$2
    coproc SIM { exec "$build/rukht-sim" --linger 0 --scenario "$scenario"; }
    local pid=$SIM_PID device
    read -r device <&"${SIM[0]}"
    "$build/bench_ideal_pc" "$direction" "$device" 115200 "$count" 60 >"$folder/$direction.out" &
    local pc=$! samples=() rss hwm=0 seconds=0
    while kill -0 "$pc" 2>/dev/null; do
        sleep 1
        seconds=$((seconds + 1))
        rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
        hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
        samples+=("$rss")
    done
    wait "$pc" || { echo "$direction: the exchange failed" >&2; return 1; }
    wait "$pid" || true
    local n=${#samples[@]}
    printf '%-8s %s\n  rukht-sim resident KiB after 10 s %s, at a quarter of the run %s, half %s, three quarters %s, the end %s (%d s); peak %s\n' \
        "$direction" "$(cat "$folder/$direction.out")" "${samples[9]:-?}" "${samples[n / 4]}" \
        "${samples[n / 2]}" "${samples[n * 3 / 4]}" "${samples[n - 1]}" "$seconds" "$hwm"
}

run upload "upload=name=BENCH,size=60,count=$count"
run download "download=output=$folder/received.txt"
echo "download: $(wc -l <"$folder/received.txt") records in the output file"
