#!/usr/bin/env bash
# The browser build's smoke test: builds it (scripts/web/build.sh, unless --no-build), serves build-web/ on
# 127.0.0.1, and drives Debian's headless Chromium over the DevTools protocol (scripts/web/browser-test.mjs):
# the menu, a touch on FIRE and a touch-drag, a 3-level autoplay run, the stored level after a reload,
# bad page options, and level 7's frame time. Screenshots and figures go to build-web/test/ (or
# $EMBERFROST_WEB_TEST_OUT); the download sizes (gzipped) are printed too.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${EMBERFROST_WEB_BUILD_DIR:-$root/build-web}
out=${EMBERFROST_WEB_TEST_OUT:-$build/test}
if [ "${1:-}" != "--no-build" ]; then
  "$root/scripts/web/build.sh"
fi
command -v chromium >/dev/null || { echo "web-test: chromium is missing (scripts/web/build.sh installs it)" >&2; exit 1; }

echo "web-test: download (gzip -9):"
total=0
for f in emberfrost.wasm emberfrost.data emberfrost.js index.html; do
  raw=$(stat -c %s "$build/$f")
  gz=$(gzip -9 -c "$build/$f" | wc -c)
  total=$((total + gz))
  printf '  %-16s %9d bytes, %9d gzipped\n' "$f" "$raw" "$gz"
done
printf '  %-16s %9s        %9d gzipped (budget 12 MB)\n' total "" "$total"
if [ "$total" -gt $((12 * 1024 * 1024)) ]; then
  echo "web-test: the download is over 12 MB gzipped" >&2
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
node --no-warnings "$root/scripts/web/browser-test.mjs" "http://127.0.0.1:$port" "$out"
