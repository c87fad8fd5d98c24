#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives a game that runs from there: started from another folder
# (and through a link elsewhere) it finds its content in <prefix>/share/emberfrost, not in the source
# or build tree, and plays a level. The desktop entry, the metainfo and the icons are where a desktop
# looks for them.
#   install-runs.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: install-runs.sh BUILD_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/emberfrost-install-runs-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$scratch/prefix
id=org.emberfrost.Emberfrost

out=$(cmake --install "$build" --prefix "$prefix" 2>&1) || fail "cmake --install failed: $out"
for f in bin/emberfrost share/emberfrost/game_data.json share/emberfrost/levels share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
    share/icons/hicolor/scalable/apps/$id.svg share/doc/emberfrost/copyright; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -L "$prefix/share/emberfrost" ] && fail "the content is a link into the source tree, not a copy"
grep -qx "Exec=emberfrost" "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not start emberfrost"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"

# From an unrelated folder, once directly and once through a link in another folder.
mkdir -p "$scratch/elsewhere" "$scratch/links"
ln -s "$prefix/bin/emberfrost" "$scratch/links/emberfrost"
for exe in "$prefix/bin/emberfrost" "$scratch/links/emberfrost"; do
  out=$(cd "$scratch/elsewhere" && "$exe" --headless --autoplay --levels 1 --log-level info \
        --data-dir "$scratch/data-$(basename "$(dirname "$exe")")" 2>&1) || fail "$exe did not play: $out"
  grep -q "^level 1 (.*) [A-Z]*: win" <<<"$out" || fail "$exe: no level report: $out"
done
# The content really came from the prefix: without it the program says where it looked.
mv "$prefix/share/emberfrost" "$prefix/share/emberfrost.away"
out=$(cd "$scratch/elsewhere" && "$prefix/bin/emberfrost" --headless --frames 5 --data-dir "$scratch/data-none" 2>&1) &&
  fail "ran without its content: $out"
grep -q "$prefix/bin/../share/emberfrost\|$prefix/share/emberfrost" <<<"$out" || fail "the message does not name the prefix's folder: $out"
[ -e "$scratch/data-none" ] && fail "the refused run made its data folder"
echo "installed into $prefix: runs from elsewhere and finds its content there"
