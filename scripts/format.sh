#!/usr/bin/env bash
# Formats this project's C and C++ sources (the .c, .cpp and .h files git tracks; build folders
# and untracked files are left out) with clang-format 14 and the style in .clang-format.
#   format.sh           formats them in place
#   format.sh --check   changes nothing: lists the files that are not formatted, exit status 1
# A table whose layout says something clang-format cannot know sits between "// clang-format off"
# and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac

# Other versions lay some lines out differently: the style is that of Debian bookworm's.
formatter=clang-format-14
command -v "$formatter" >/dev/null || formatter=clang-format
if ! version=$("$formatter" --version 2>/dev/null) || [[ ! "$version" =~ version\ 14\. ]]; then
  echo "format.sh: needs clang-format 14 (bash scripts/install-deps.sh installs it)${version:+; found: $version}" >&2
  exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h')
else
  mapfile -t files < <(find . \( -name 'build*' -o -name '.*' \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 20 -P "$(nproc)" "$formatter" -i
  exit 0
fi
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
  xargs -0 -r -n 20 -P "$(nproc)" sh -c 'for f; do "$0" "$f" | cmp -s - "$f" || echo "$f"; done' "$formatter" |
  sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format.sh: ${#unformatted[@]} files are not formatted (bash scripts/format.sh formats them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
