#!/usr/bin/env bash
# Installs what is missing, builds, and runs every quick test (long runs are labelled "long" and left out).
# Arguments go to CMake (for example -DEMBERFROST_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
build=${EMBERFROST_BUILD_DIR:-$root/build}
cd "$build"
echo "test: running the quick tests (ctest -LE long)"
ctest -LE long --output-on-failure -j "${EMBERFROST_JOBS:-$(nproc)}"
