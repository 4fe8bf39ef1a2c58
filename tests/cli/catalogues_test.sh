#!/usr/bin/env bash
# The catalogues keep up with the sources: every message of rukht and rukht-sim has its Japanese
# translation (none missing, none fuzzy), every message is ASCII (the sources' literals are
# compiled into code page 932: only ASCII finds its entry at run time), every paragraph of the
# manual pages has its translation, and the Japanese pages format without a warning.
#   catalogues_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/rukht-catalogues-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

pot="$build/po/rukht.pot"
[ -e "$pot" ] || fail "no $pot (the build has no gettext tools?)"
msgcmp "$source/po/ja.po" "$pot" || fail "po/ja.po lacks translations of messages in the sources (cmake --build build --target rukht-update-po, then translate)"
if LC_ALL=C grep -n '[^[:print:][:space:]]' "$pot" >"$work/non-ascii"; then
  fail "messages that are not ASCII: $(cat "$work/non-ascii")"
fi

if command -v po4a >/dev/null; then
  po4a --no-translations --srcdir "$source" --destdir "$work" "$source/po/po4a.cfg" >"$work/po4a.log" 2>&1 ||
    { cat "$work/po4a.log"; fail "po4a cannot read the manual pages"; }
  msgcmp "$source/po/man/ja.po" "$work/po/man/rukht-man.pot" || fail "po/man/ja.po lacks translations of the manual pages"
  for page in "$build"/man/ja/*.1; do
    warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>&1) || fail "$page does not format"
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
fi
echo "catalogues complete"
