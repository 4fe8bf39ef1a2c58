#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and the demo need.
#   install-deps.sh          everything (scripts/test.sh)
#   install-deps.sh demo     only what building the library, rukht and rukht-sim needs
#                            (scripts/demo.sh)
# Idempotent: when everything is present it only checks and returns. Quiet: it says in one line
# what it installs; the package manager's output goes to a log that is shown only when the
# install fails.
set -euo pipefail

# Enough to build the library, the simulated terminal and rukht, without tests. (gettext's
# tools and po4a make the Japanese catalogue and manual pages; a build without them speaks
# English, which is all the demo needs.)
demo_packages=(
  build-essential cmake ninja-build pkg-config
  unixodbc-dev libsodium-dev
)
packages=(
  "${demo_packages[@]}"
  unixodbc
  clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev
  odbcinst libsqliteodbc sqlite3
  postgresql odbc-postgresql mariadb-server odbc-mariadb
  libgtk-3-dev xvfb xauth fonts-ipafont-gothic
  xdotool dbus-daemon at-spi2-core python3-pyatspi
  python3 python3-xlrd python3-xlwt
  libreoffice-calc-nogui
  time groff-base strace
  gettext po4a
  locales
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386
  libodbc2:i386 libodbcinst2:i386 libsqliteodbc:i386
)
demo=0
if [ "${1:-}" = demo ]; then
  demo=1
  packages=("${demo_packages[@]}")
fi

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

# The Windows build is tested under Wine's 32-bit half, which needs the i386 architecture.
added_i386=0
if [ $demo -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
  added_i386=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Wine runs the Windows tests in a Japanese locale, so that its ANSI code page is 932, and the
# cases that depend on the code page once more in an English one (code page 1252); rukht's
# messages are tested in both catalogues, Japanese and English.
ensure_test_locales() {
  local wanted=0
  for name in ja_JP en_US; do
    if locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8\$"; then continue; fi
    wanted=1
    if ! grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$name.UTF-8 UTF-8" | $sudo_cmd tee -a /etc/locale.gen >/dev/null
    fi
  done
  [ $wanted -eq 0 ] || $sudo_cmd locale-gen >/dev/null
}

if [ ${#missing[@]} -eq 0 ] && [ $added_i386 -eq 0 ]; then
  [ $demo -eq 1 ] || ensure_test_locales
  exit 0
fi

log=$(mktemp /tmp/rukht-install-deps-XXXXXX.log)
echo "installing ${#missing[@]} packages: ${missing[*]}"
# The whole log when something fails, since the reason may be anywhere in it.
run_quietly() {
  if ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps.sh: '$*' failed (its log is above, and in $log)" >&2
    exit 1
  fi
}
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the package lock (two builds set up at once): wait for it.
lock=(-o DPkg::Lock::Timeout=900)
run_quietly $sudo_cmd apt-get "${lock[@]}" update -qq
run_quietly $sudo_cmd apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
[ $demo -eq 1 ] || run_quietly ensure_test_locales
rm -f "$log"
