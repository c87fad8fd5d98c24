#!/usr/bin/env bash
# Installs what is missing, builds the game (only the game: no tests or benchmarks) and starts it in a
# window. Without a display it plays a short headless demo instead and says so. Arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target emberfrost
exe=${EMBERFROST_BUILD_DIR:-$root/build}/src/app/emberfrost
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
demo=(--headless --autoplay --levels 3)
echo "play: no display found, so the computer plays a headless demo of 3 levels instead: $exe ${demo[*]} $*"
echo "play: to play yourself, run this from a desktop session (or set DISPLAY)."
exec "$exe" "${demo[@]}" "$@"
