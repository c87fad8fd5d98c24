#!/usr/bin/env bash
# Installs what is missing (the test tools too), builds everything (the game, the tests, the benchmarks)
# and runs every quick test (long runs are labelled "long" and left out).
# Arguments go to CMake (for example -DEMBERFROST_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
# A build folder that scripts/play.sh configured without the tests gets them back.
"$root/scripts/build.sh" -DEMBERFROST_BUILD_TESTS=ON -DEMBERFROST_BUILD_BENCH=ON "$@"
build=${EMBERFROST_BUILD_DIR:-$root/build}
cd "$build"
echo "test: running the quick tests (ctest -LE long)"
ctest -LE long --output-on-failure -j "${EMBERFROST_JOBS:-$(nproc)}"
