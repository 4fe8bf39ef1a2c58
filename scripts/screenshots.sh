#!/usr/bin/env bash
# Takes the pictures of the dialogs in docs/ anew: each dialog on a virtual display (Xvfb)
# in the middle of a session against the simulated terminal. Needs a build (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screenshots
RUKHT_SCREENSHOT_DIR="$PWD/docs/screenshots" ./build/test_screen_dialogs --gtest_filter='Screenshots.*' >/dev/null
ls docs/screenshots
