#!/usr/bin/env bash
# A failed configure leaves no half-made build behind: the next run of build.sh configures again, and the
# failure shows CMake's own message. (The failure here is a bad cache setting; a missing package fails the
# same way.)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mktemp -d "${TMPDIR:-/tmp}/emberfrost-build-recovers-XXXXXX")
trap 'rm -rf "$build"' EXIT
export EMBERFROST_BUILD_DIR=$build
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$root/scripts/build.sh" --configure-only -DEMBERFROST_BUILD_BENCH=OFF -DEMBERFROST_ADS_APP_KEY=not-hex 2>&1) &&
  fail "configure with a bad key passed"
grep -q "EMBERFROST_ADS_APP_KEY must be 8 hexadecimal characters" <<<"$out" || fail "CMake's error not shown: $out"
[ -f "$build/build.ninja" ] && fail "a failed configure left build.ninja"

# Mended setting, no other change: the plain run configures again because the last one failed.
"$root/scripts/build.sh" --configure-only -DEMBERFROST_ADS_APP_KEY=7c1d50fa >/dev/null 2>&1 || fail "second configure failed"
[ -f "$build/build.ninja" ] || fail "no build.ninja after the mended configure"
out=$("$root/scripts/build.sh" --configure-only 2>&1) || fail "third run failed: $out"
grep -q "configuring" <<<"$out" && fail "configured again although nothing failed: $out"
echo "build.sh recovers after a failed configure"
