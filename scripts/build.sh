#!/usr/bin/env bash
# Configures and builds Emberfrost into build/ (or $EMBERFROST_BUILD_DIR).
#   scripts/build.sh                         # everything: the game, tests, benchmarks
#   scripts/build.sh --target emberfrost     # only these targets (repeatable)
#   scripts/build.sh -DEMBERFROST_WERROR=ON  # other arguments go to CMake (and configure again)
#   scripts/build.sh --configure-only        # configure (when needed) and stop
# It configures whenever the build files are missing (a failed configure leaves none) or CMake arguments
# are given; a failed configure prints CMake's own messages. EMBERFROST_JOBS sets the parallelism.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
jobs=${EMBERFROST_JOBS:-$(nproc)}

targets=()
cmake_args=()
configure_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --configure-only) configure_only=1; shift ;;
    --target) targets+=("${2:?build.sh: --target needs a target name}"); shift 2 ;;
    --target=*) targets+=("${1#--target=}"); shift ;;
    *) cmake_args+=("$1"); shift ;;
  esac
done

mkdir -p "$build"
if [ ! -f "$build/build.ninja" ] || [ ${#cmake_args[@]} -gt 0 ]; then
  echo "build: configuring $build (CMake, RelWithDebInfo)"
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" \
      >"$build/configure.log" 2>&1; then
    # Leave nothing that looks like a usable build behind: the next run configures again.
    rm -f "$build/build.ninja"
    echo "build: CMake could not configure the build. Its messages ($build/configure.log):" >&2
    grep -v '^-- ' "$build/configure.log" >&2 || cat "$build/configure.log" >&2
    exit 1
  fi
fi
[ $configure_only = 1 ] && exit 0

start=$(date +%s)
what=${targets[*]:-everything}
echo "build: compiling $what with $jobs jobs"
target_args=()
for t in "${targets[@]}"; do target_args+=(--target "$t"); done
# Ninja prints only what the compiler says (warnings, errors), not a line per file.
cmake --build "$build" -j "$jobs" "${target_args[@]}" -- --quiet
echo "build: done in $(( $(date +%s) - start )) s"
