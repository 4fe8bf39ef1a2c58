#!/usr/bin/env bash
# Takes the pictures of the dialogs in docs/ anew: each dialog on a virtual display (Xvfb)
# in the middle of a session against the simulated terminal, from the GTK back end into
# docs/screenshots and, when the Windows build is there, from the Win32 one under Wine into
# docs/screenshots/win32 (with the system code page 1252 of an English Windows: the dialogs
# show the same there). Needs the builds of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screenshots
RUKHT_SCREENSHOT_DIR="$PWD/docs/screenshots" ./build/test_screen_dialogs --gtest_filter='Screenshots.*' >/dev/null
ls docs/screenshots
if [ -f build-win/RukHTCom.dll ]; then
  RUKHT_WIN_BUILD="$PWD/build-win" RUKHT_LINUX_BUILD="$PWD/build" RUKHT_SOURCE="$PWD" RUKHT_WINE_CODE_PAGE=1252 \
    bash tests/windows/wine_dialogs.sh "$PWD/docs/screenshots/win32" >/dev/null
  ls docs/screenshots/win32
fi
