#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the sources, builds everything and runs every
# test: the Linux build (build/); the Windows DLLs cross-built into build-win/ and tested under
# Wine (against the Linux build's simulated terminal); the unit-test areas once more with the
# address and undefined-behaviour sanitizers (build-asan/); and a short run of every fuzz target
# (build-fuzz/, with clang). Every build treats compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/format.sh --check
# Most tests spend their time waiting on a line paced like a serial wire: twice as many at once as
# there are processors keeps the processors busy.
jobs=$((2 * $(nproc)))

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUKHT_WERROR=ON >/dev/null
cmake --build build --parallel
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUKHT_LINUX_BUILD="$PWD/build" -DRUKHT_WERROR=ON >/dev/null
cmake --build build-win --parallel
ctest --test-dir build-win --output-on-failure --parallel "$jobs" --timeout 300

# The sanitizers find what a test only passes by luck: a read past a buffer, a use after free, a
# leak, an overflowing shift. A Debug build: it compiles in a third of the time of an optimised
# one, and GCC's optimiser, with the sanitizers' checks, warns of uninitialised values that are
# not. The areas that run the library inside their own process: not those of the programs (cli,
# cli_server_checks, serve, sim, and server_transfers, which runs the serve), the dialogs on
# screen, the installed tree or the include rule.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUKHT_SANITIZE=address,undefined \
  -DRUKHT_WERROR=ON -DRUKHT_GTK_DIALOGS=OFF -DRUKHT_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan --parallel
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 300 \
  -LE '^(cli|cli_server_checks|serve|sim|server_transfers|screen_dialogs|install|layout)$'

# Every fuzz target for RUKHT_FUZZ_SECONDS (10) from its seeds, in parallel; a finding fails.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRUKHT_FUZZ=ON -DRUKHT_BUILD_TESTS=OFF -DRUKHT_BUILD_BENCHMARKS=OFF -DRUKHT_WERROR=ON >/dev/null
  cmake --build build-fuzz --parallel --target fuzzers
  ctest --test-dir build-fuzz --output-on-failure --parallel "$jobs" --timeout 300
else
  echo "test.sh: no clang++, the fuzz targets are left out"
fi
