#!/usr/bin/env bash
# Format check: every C and C++ file git tracks under src/, tests/, bench/ and fuzz/ must read as
# clang-format 14 (Debian 12's package clang-format) writes it with the .clang-format at the root.
#   scripts/format-check.sh           # check; names each file that differs with the first lines of its diff
#   scripts/format-check.sh --fix     # rewrite those files in place
#   scripts/format-check.sh FILE...   # only these files (either mode)
# Exit status: 0 when every file is formatted (or --fix rewrote them), 1 when some are not, 2 when
# clang-format 14 is missing. CLANG_FORMAT names another clang-format binary; it must be version 14,
# since other versions format some constructs differently.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fix=0 files=()
for a in "$@"; do
  case $a in
    --fix) fix=1 ;;
    -h|--help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "format-check: unknown option '$a' (see --help)" >&2; exit 2 ;;
    *) files+=("$a") ;;
  esac
done

cf=${CLANG_FORMAT:-}
if [ -z "$cf" ]; then
  for c in clang-format-14 clang-format; do
    if command -v "$c" >/dev/null 2>&1; then cf=$c; break; fi
  done
fi
if [ -z "$cf" ] || ! "$cf" --version 2>/dev/null | grep -q 'version 14\.'; then
  echo "format-check: needs clang-format 14 (Debian: apt-get install clang-format, or scripts/install-deps.sh --test)" >&2
  [ -n "$cf" ] && echo "format-check: '$cf' is $("$cf" --version 2>/dev/null | head -1)" >&2
  exit 2
fi

cd "$root"
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'src/*.c' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
fi

if [ $fix = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 40 -P "${EMBERFROST_JOBS:-4}" "$cf" -i --style=file
  echo "format-check: formatted ${#files[@]} files"
  exit 0
fi

bad=0
for f in "${files[@]}"; do
  if ! "$cf" --style=file "$f" | cmp -s - "$f"; then
    bad=$((bad + 1))
    echo "format-check: $f is not formatted:"
    "$cf" --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - | sed -n '3,14p' || true
  fi
done
if [ $bad -gt 0 ]; then
  echo "format-check: $bad of ${#files[@]} files are not formatted; scripts/format-check.sh --fix rewrites them"
  exit 1
fi
echo "format-check: all ${#files[@]} files formatted"
