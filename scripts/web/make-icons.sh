#!/usr/bin/env bash
# Makes the page's icons (src/platform/web/page/icon-192.png and icon-512.png) from a picture the game
# draws of itself: the gallery's lit candle beside the player (emberfrost gallery, SDL's offscreen
# driver, no display needed), its middle square below the top bar, scaled down. Run once after a look
# change worth showing on a home screen and commit the two files; scripts/web/build.sh copies them.
# Needs a native build (./scripts/build.sh) and netpbm (pngtopnm, pamcut, pamscale, pnmtopng).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${EMBERFROST_BIN:-$root/build/src/app/emberfrost}
[ -x "$game" ] || { echo "make-icons: no game at $game; build it with ./scripts/build.sh" >&2; exit 1; }
for tool in pngtopnm pamcut pamscale pnmtopng; do
  command -v $tool >/dev/null || { echo "make-icons: $tool is missing (Debian package netpbm)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$game" gallery "$work" >/dev/null
shot=$work/06_candle_lit.png
[ -f "$shot" ] || { echo "make-icons: the gallery wrote no $shot" >&2; exit 1; }
# The picture is 540x960; the square from y 200 keeps the top bar out and the player in the middle.
pngtopnm "$shot" | pamcut -left 0 -top 200 -width 540 -height 540 >"$work/square.ppm"
for size in 192 512; do
  pamscale -width $size -height $size -filter sinc "$work/square.ppm" | pnmtopng -compression 9 \
    >"$root/src/platform/web/page/icon-$size.png"
  echo "$root/src/platform/web/page/icon-$size.png"
done
