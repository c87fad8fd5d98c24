#!/usr/bin/env bash
# The browser build's smoke test: builds it (scripts/web/build.sh, unless --no-build), serves build-web/ on
# 127.0.0.1, and drives Debian's headless Chromium over the DevTools protocol (scripts/web/browser-test.mjs):
# the menu; by touch the fire side with a drag, a rewarded ad to its reward, the ice side, the shop's skin
# kept over a reload, and the layout at other sizes and pixel ratios; a 3-level autoplay run and the stored
# level after a reload; bad page options; a hidden page pausing; level 7's frame time, also at 390x844 and
# pixel ratio 3, plain and with the CPU slowed 4x. Screenshots and figures go to
# build-web/test/ (or $EMBERFROST_WEB_TEST_OUT); the download sizes (brotli and gzip) are printed too.
#   scripts/web/test.sh [--no-build] [--load-time-as-figure] [--check-frame-budgets] [--frame-budgets-only]
# --load-time-as-figure: the page's load time is reported, not checked against its 5 s budget (for a
# machine busy with other work, as CI's is: a budget there would fail on load, not on a fault).
# The frame times at 390x844 and pixel ratio 3 (plain and with the CPU slowed 4x) are printed against
# their budgets; --check-frame-budgets fails the test on a miss; --frame-budgets-only measures only them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${EMBERFROST_WEB_BUILD_DIR:-$root/build-web}
out=${EMBERFROST_WEB_TEST_OUT:-$build/test}
do_build=1
test_args=()
for arg in "$@"; do
  case $arg in
    --no-build) do_build=0 ;;
    --load-time-as-figure|--check-frame-budgets|--frame-budgets-only) test_args+=("$arg") ;;
    *) echo "web-test: unknown option '$arg' (known: --no-build, --load-time-as-figure, --check-frame-budgets, --frame-budgets-only)" >&2; exit 2 ;;
  esac
done
if [ "$do_build" = 1 ]; then
  "$root/scripts/web/build.sh"
fi
command -v chromium >/dev/null || { echo "web-test: chromium is missing (scripts/web/build.sh installs it)" >&2; exit 1; }

echo "web-test: download (as serve.sh sends it to a browser that takes brotli):"
total=0
for f in emberfrost.wasm emberfrost.data emberfrost.js index.html; do
  raw=$(stat -c %s "$build/$f")
  [ -f "$build/$f.br" ] && [ -f "$build/$f.gz" ] || { echo "web-test: $build/$f.br or .gz is missing (scripts/web/build.sh makes them)" >&2; exit 1; }
  br=$(stat -c %s "$build/$f.br")
  gz=$(stat -c %s "$build/$f.gz")
  total=$((total + br))
  printf '  %-16s %9d bytes, %9d brotli, %9d gzip\n' "$f" "$raw" "$br" "$gz"
done
printf '  %-16s %9s        %9d brotli (budget 3 MB)\n' total "" "$total"
if [ "$total" -gt $((3 * 1024 * 1024)) ]; then
  echo "web-test: the download is over 3 MB compressed" >&2
  exit 1
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$root/scripts/web/serve.sh" "$port" >"$build/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
python3 - "$port" <<'PY'
import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/index.html", timeout=1).read()
        break
    except OSError:
        time.sleep(0.1)
PY
node --no-warnings "$root/scripts/web/browser-test.mjs" "http://127.0.0.1:$port" "$out" "${test_args[@]}"
