#!/usr/bin/env bash
# Start-up costs, for each build folder given (for example the build before a change and the
# one after it, in one run): loading libRukHTCom.so into a host (time and resident memory added,
# beside the libraries the core needs loaded alone), `rukht --version`, and the resident size of
# a `rukht serve` worker waiting for its terminal after an upload.
#   bench/startup.sh [-n RUNS] BUILD...
set -euo pipefail
runs=30
if [ "${1:-}" = -n ]; then runs=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: bench/startup.sh [-n RUNS] BUILD..." >&2; exit 2; }
bench=$(cd "$(dirname "$0")/.." && pwd)/build/bench_startup
[ -x "$bench" ] || bench=$(cd "$1" && pwd)/bench_startup
work=$(mktemp -d /tmp/rukht-startup-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== libodbc.so.2 and libsodium.so.23 loaded alone ($runs runs)"
"$bench" load "$runs" libodbc.so.2 libsodium.so.23
echo "== the same with the C++ runtime (libstdc++.so.6)"
"$bench" load "$runs" libodbc.so.2 libsodium.so.23 libstdc++.so.6

# The resident size of the worker process(es) of a serve that has filed one upload and waits.
worker_resident() {
  local build=$1 folder="$work/serve-$2"
  mkdir -p "$folder/out"
  "$build/rukht" settings write "$folder/job.RHS" direct=1 filetype=16 comset.mode=1 itemedit=2 >/dev/null
  "$build/rukht-sim" --linger 60000 --scenario upload=count=3 >"$folder/sim" 2>&1 &
  local sim=$! device=""
  for _ in $(seq 500); do device=$(head -n 1 "$folder/sim"); [[ $device == /* ]] && break; sleep 0.01; done
  echo "1 $device $folder/job.RHS $folder/out" >"$folder/jobs"
  "$build/rukht" serve --journal "$folder/journal" "$folder/jobs" 2>"$folder/serve.err" &
  local serve=$!
  for _ in $(seq 1000); do ls "$folder/out"/*.CSV >/dev/null 2>&1 && break; sleep 0.01; done
  sleep 1
  local worker
  for worker in $(pgrep -P "$serve"); do
    echo "  worker $worker: $(grep VmRSS /proc/"$worker"/status | tr -s ' ')"
  done
  echo "  serve  $serve: $(grep VmRSS /proc/"$serve"/status | tr -s ' ')"
  kill -TERM "$serve"; wait "$serve" || true
  kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true
}

n=0
for build in "$@"; do
  build=$(cd "$build" && pwd)
  n=$((n + 1))
  echo
  echo "#### $build"
  echo "== libRukHTCom.so.1 ($runs runs)"
  "$bench" load "$runs" "$build/libRukHTCom.so.1"
  echo "== rukht --version ($runs runs)"
  "$bench" spawn "$runs" "$build/rukht" --version
  echo "== a rukht serve worker waiting after an upload"
  worker_resident "$build" "$n"
done
