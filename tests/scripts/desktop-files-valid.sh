#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass the validators desktops and software centres use.
set -uo pipefail
dir=$(cd "$(dirname "$0")/../../packaging/linux" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh --test installs it)"
done
out=$(desktop-file-validate "$dir/org.emberfrost.Emberfrost.desktop" 2>&1) && [ -z "$out" ] ||
  fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$dir/org.emberfrost.Emberfrost.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
# Each icon file is the size its folder says.
for png in "$dir"/icons/*.png; do
  size=$(basename "$png" .png)
  read -r w h < <(od -An -j16 -N8 -tu1 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
done
echo "desktop entry, metainfo and icons are valid"
