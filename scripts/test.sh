#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Linux build, then the
# Windows DLLs cross-built into build-win/ and tested under Wine (against the Linux build's
# simulated terminal). Both builds treat compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUKHT_WERROR=ON >/dev/null
cmake --build build --parallel
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUKHT_LINUX_BUILD="$PWD/build" -DRUKHT_WERROR=ON >/dev/null
cmake --build build-win --parallel
ctest --test-dir build-win --output-on-failure --parallel "$(nproc)" --timeout 300
