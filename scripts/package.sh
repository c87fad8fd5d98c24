#!/usr/bin/env bash
# Makes the game's packages in build-package/ (or $EMBERFROST_PACKAGE_BUILD_DIR): a Debian package
# emberfrost_<version>_<arch>.deb and a relocatable emberfrost-<version>-linux-<arch>.tar.gz, then checks
# the .deb with Debian's lintian (installed here when missing). The build has no tests or benchmarks.
#   scripts/package.sh            # build, package, lintian
#   scripts/package.sh --no-lint  # without the lintian check
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_PACKAGE_BUILD_DIR:-$root/build-package}
lint=1
case ${1:-} in
  --no-lint) lint=0 ;;
  -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
  "") ;;
  *) echo "package: unknown option '$1' (see --help)" >&2; exit 2 ;;
esac
if [ $lint = 1 ]; then "$root/scripts/install-deps.sh" lintian; else "$root/scripts/install-deps.sh"; fi
EMBERFROST_BUILD_DIR=$build "$root/scripts/build.sh" --target emberfrost \
  -DEMBERFROST_BUILD_TESTS=OFF -DEMBERFROST_BUILD_BENCH=OFF
rm -f "$build"/emberfrost_*.deb "$build"/emberfrost-*.tar.gz
(cd "$build" && cpack >cpack.log 2>&1) || { echo "package: cpack failed; its log:" >&2; cat "$build/cpack.log" >&2; exit 1; }
for f in "$build"/emberfrost_*.deb "$build"/emberfrost-*.tar.gz; do
  echo "package: $f ($(du -k "$f" | cut -f1) KB)"
done
if [ $lint = 1 ]; then
  # lintian warns that it runs as root; that line says nothing about the package.
  out=$(lintian "$build"/emberfrost_*.deb 2>&1 | grep -v "running with root privileges" || true)
  if grep -q "^E:" <<<"$out"; then
    echo "package: lintian found errors:" >&2
    echo "$out" >&2
    exit 1
  fi
  echo "package: lintian: ${out:-no errors or warnings}"
fi
