#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and the demo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc sqlite3
  libsodium-dev
  libgtk-3-dev xvfb xauth
  python3 python3-xlrd python3-xlwt
  libreoffice-calc-nogui
  time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the package lock (two builds set up at once): wait for it.
lock=(-o DPkg::Lock::Timeout=900)
$sudo_cmd apt-get "${lock[@]}" update -qq
$sudo_cmd apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
