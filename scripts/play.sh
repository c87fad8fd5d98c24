#!/usr/bin/env bash
# Installs what building and playing need (not the test tools), builds the game alone and starts it in
# a window. Without a display it plays a short headless demo instead and says so. Arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
# A build folder configured here has no tests or benchmarks (their libraries are not installed); one that
# scripts/test.sh configured keeps them, and only the game is compiled either way.
if [ -f "$build/build.ninja" ]; then
  "$root/scripts/build.sh" --target emberfrost
else
  "$root/scripts/build.sh" --target emberfrost -DEMBERFROST_BUILD_TESTS=OFF -DEMBERFROST_BUILD_BENCH=OFF
fi
exe=$build/src/app/emberfrost
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${SDL_VIDEODRIVER:-}" ]; then
  exec "$exe" "$@"
fi
demo=(--headless --autoplay --levels 3)
echo "play: no display found, so the computer plays a headless demo of 3 levels instead: $exe ${demo[*]} $*"
echo "play: to play yourself, run this from a desktop session (or set DISPLAY)."
exec "$exe" "${demo[@]}" "$@"
