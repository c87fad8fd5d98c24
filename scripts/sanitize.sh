#!/usr/bin/env bash
# Builds the game and its quick tests with AddressSanitizer (leak checks included) and
# UndefinedBehaviorSanitizer, then runs the quick tests. Any report fails the run.
# Prints the time of the configure+build and of the test run.
#   scripts/sanitize.sh                 # build-sanitize/, every quick test
#   scripts/sanitize.sh -R Prefs        # extra arguments go to ctest
# EMBERFROST_SANITIZE_BUILD_DIR and EMBERFROST_JOBS override the folder and the parallelism.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=${EMBERFROST_JOBS:-$(nproc)}

# Warnings are not errors here: GCC's flow analysis gives false alarms under the sanitizers (the normal
# build checks warnings). Reports go to stderr and stop the process; third-party libraries' own leaks are listed in lsan.supp.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}

start=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEMBERFROST_SANITIZE=ON \
  -DEMBERFROST_WERROR=OFF -DEMBERFROST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)
echo "sanitize: build took $((built - start)) s"

# The GL driver (Mesa) is unloaded before the leak check runs, so its own allocations cannot be told from
# ours nor suppressed by name: the tests that open a window (those of the files that use the window
# fixture or the window itself, or run the program in an offscreen window) run with every check but the
# leak check.
window_suites=$(grep -rlE 'support/WindowFixture.h|platform/render/Window.h|SDL_VIDEODRIVER=offscreen' "$root/tests" --include='*.cpp' |
  xargs grep -hoE '^TEST(_F|_P)?\(\w+' | sed -E 's/^TEST(_F|_P)?\(//' | sort -u | paste -sd'|')
window_tests="^(${window_suites:-NoWindowTests})\\."

cd "$build"
status=0
ctest -LE long --output-on-failure -j "$jobs" -E "$window_tests" "$@" || status=$?
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest -LE long --output-on-failure -j "$jobs" -R "$window_tests" "$@" || status=$?
done_at=$(date +%s)
echo "sanitize: tests took $((done_at - built)) s (total $((done_at - start)) s)"
exit $status
