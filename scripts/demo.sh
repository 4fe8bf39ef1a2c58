#!/usr/bin/env bash
# Installs what the demo needs, builds the library, rukht and the simulated terminal rukht-sim
# (quietly, in build-demo/; the build's log is shown only when it fails), and runs the demo
# transfers against rukht-sim on a pseudo-terminal (no hardware needed). scripts/test.sh
# installs the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
log=$(mktemp /tmp/rukht-demo-build-XXXXXX.log)
trap 'rm -f "$log"' EXIT
echo "building rukht and rukht-sim (build-demo/) ..."
if ! { cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DRUKHT_BUILD_TESTS=OFF -DRUKHT_BUILD_BENCHMARKS=OFF -DRUKHT_BUILD_SIM=ON &&
       cmake --build build-demo --parallel --target rukht rukht-sim; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed (its log is above)" >&2
  exit 1
fi
./build-demo/rukht demo "$@"
