#!/usr/bin/env bash
# Builds Emberfrost for the browser (WebAssembly + WebGL2) into build-web/ (or $EMBERFROST_WEB_BUILD_DIR):
# index.html, emberfrost.js, emberfrost.wasm and emberfrost.data (the content, preloaded), each also
# brotli- and gzip-compressed beside it (.br, .gz) for serve.sh to send.
#
# Installs what it needs from Debian (emscripten; chromium for scripts/web/test.sh; the header-only
# libraries), builds the libraries once for wasm from Debian's source packages into
# $EMBERFROST_WEB_CACHE (default /var/cache/emberfrost-web), then the game. Safe to run again: the
# libraries are built only when their cache entry is missing. Extra arguments go to the game's CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${EMBERFROST_WEB_BUILD_DIR:-$root/build-web}
export EMBERFROST_JOBS=${EMBERFROST_JOBS:-4}

PACKAGES=(emscripten chromium brotli build-essential cmake ninja-build tcl python3 ca-certificates
          nlohmann-json3-dev libcli11-dev libglm-dev libstb-dev fonts-noto-core)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-build: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

writable() { mkdir -p "$1" 2>/dev/null && [ -w "$1" ]; }
if [ -n "${EMBERFROST_WEB_CACHE:-}" ]; then
  cache=$EMBERFROST_WEB_CACHE
  writable "$cache" || { echo "web-build: the library cache $cache (EMBERFROST_WEB_CACHE) cannot be written" >&2; exit 1; }
else
  # The machine-wide cache when this user may write it, else the user's own (an ordinary user on a fresh machine).
  cache=/var/cache/emberfrost-web
  if ! writable "$cache"; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/emberfrost-web
    writable "$cache" || { echo "web-build: neither /var/cache/emberfrost-web nor $cache can be written; set EMBERFROST_WEB_CACHE to a folder you own" >&2; exit 1; }
  fi
fi
export EMBERFROST_WEB_CACHE=$cache
echo "web-build: libraries for wasm cached in $cache"
# shellcheck source=scripts/web/deps.sh
source "$root/scripts/web/deps.sh"
# One build of the libraries at a time per cache (two checkouts, or CI beside a developer, share it).
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "web-build: another build is filling $cache; waiting for it"
  flock 9
fi
build_all_deps
exec 9>&-

if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  echo "web-build: configuring $build"
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DEMBERFROST_WEB_PREFIX="$prefix" -DEMBERFROST_BUILD_TESTS=OFF -DEMBERFROST_BUILD_BENCH=OFF "$@" >/dev/null
fi
cmake --build "$build" -j "$EMBERFROST_JOBS"
out=$build
for f in index.html emberfrost.js emberfrost.wasm emberfrost.data; do
  [ -f "$out/$f" ] || { echo "web-build: $out/$f was not made" >&2; exit 1; }
done
# Beside the page: its web app manifest, its icons (pictures of the game drawn by the game itself, made
# by scripts/web/make-icons.sh and kept) and the service worker that keeps the build for offline play.
page=$root/src/platform/web/page
# The page itself again too: the build copies it only when it links the game, and the sizes below are
# written into the copy (a second run without changes found them written already and stopped).
for f in index.html manifest.webmanifest icon-192.png icon-512.png sw.js; do
  cp "$page/$f" "$out/$f"
done
# The page counts every byte it loads against the files' sizes, written into it here; the service
# worker's cache is named after the build (its files' digest).
python3 - "$out" <<'PY'
import hashlib, json, os, sys
out = sys.argv[1]
sizes = {f: os.path.getsize(os.path.join(out, f)) for f in ("emberfrost.js", "emberfrost.wasm", "emberfrost.data")}
digest = hashlib.sha256()
for f in ("emberfrost.js", "emberfrost.wasm", "emberfrost.data", "manifest.webmanifest", "icon-192.png", "icon-512.png"):
    with open(os.path.join(out, f), "rb") as data:
        digest.update(hashlib.sha256(data.read()).digest())
worker = os.path.join(out, "sw.js")
text = open(worker, encoding="utf-8").read()
if '/*@BUILD_ID@*/"development"' not in text:
    sys.exit("web-build: sw.js has no place for the build's id")
open(worker, "w", encoding="utf-8").write(text.replace('/*@BUILD_ID@*/"development"', json.dumps(digest.hexdigest()[:16])))
page = os.path.join(out, "index.html")
text = open(page, encoding="utf-8").read()
if "/*@FILE_SIZES@*/null" not in text:
    sys.exit("web-build: index.html has no place for the file sizes")
open(page, "w", encoding="utf-8").write(text.replace("/*@FILE_SIZES@*/null", json.dumps(sizes, sort_keys=True)))
PY
# Each file also compressed beside it (NAME.br, NAME.gz): serve.sh sends the one the browser takes.
for f in index.html emberfrost.js emberfrost.wasm emberfrost.data; do
  if [ ! -f "$out/$f.br" ] || [ "$out/$f" -nt "$out/$f.br" ] || [ "$f" = index.html ]; then
    brotli -q 11 -f -k -o "$out/$f.br" "$out/$f"
    gzip -9 -n -c "$out/$f" >"$out/$f.gz"
  fi
done
echo "web-build: the page is in $out (serve it with scripts/web/serve.sh)"
