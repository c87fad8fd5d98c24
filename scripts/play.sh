#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Without a display it plays the headless demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exe=${EMBERFROST_BUILD_DIR:-$root/build}/src/app/emberfrost
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "No display found: playing the headless demo instead (emberfrost --headless --autoplay)."
exec "$exe" --headless --autoplay --levels 3 "$@"
