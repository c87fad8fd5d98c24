#!/usr/bin/env bash
# Soak: 1,000 consecutive headless levels in one run (the autopilot on both sides, the post-match chains,
# each advertisement answered at random) built with AddressSanitizer, LeakSanitizer and UBSan, and the same
# run in the normal build for memory. Prints crashes, leaks and the resident memory along the way. Then, where
# Xvfb is installed, three levels in the sanitized build's real window (GL driver, D-Bus and all).
#   scripts/soak.sh               # 1,000 levels, seed 1
#   scripts/soak.sh 200 5         # levels, seed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
levels=${1:-1000}
seed=${2:-1}
sanitize_build=${EMBERFROST_SANITIZE_BUILD_DIR:-$root/build-sanitize}
normal_build=${EMBERFROST_BUILD_DIR:-$root/build}
jobs=${EMBERFROST_JOBS:-$(nproc)}
# A smaller quarantine than the default 256 MB keeps the sanitized run's memory figures readable; the
# normal build's run is the one whose memory tells whether the game grows.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEMBERFROST_SANITIZE=ON \
  -DEMBERFROST_WERROR=OFF -DEMBERFROST_BUILD_BENCH=OFF >/dev/null
cmake --build "$sanitize_build" -j "$jobs" --target emberfrost >/dev/null
"$root/scripts/build.sh" >/dev/null

# What the sanitizers reported in a log: leak reports, and memory or undefined-behaviour errors.
leak_reports() { grep -c 'ERROR: LeakSanitizer' "$1" || true; }
sanitizer_errors() { grep -cE 'ERROR: AddressSanitizer|runtime error:' "$1" || true; }

# Runs one soak; samples the resident memory (kB) against the levels reported so far.
soak() {
  local name=$1 exe=$2
  local out="$work/$name.report" err="$work/$name.log" samples="$work/$name.samples"
  local start
  start=$(date +%s)
  "$exe" --headless --autoplay --levels "$levels" --side auto --ads mixed --json --seed "$seed" \
    --data-dir "$work/$name-data" --log-level warn >"$out" 2>"$err" &
  local pid=$!
  : >"$samples"
  while kill -0 "$pid" 2>/dev/null; do
    local rss
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(wc -l <"$out") $rss" >>"$samples"
    sleep 0.2
  done
  local status=0
  wait "$pid" || status=$?
  local reported leaks crashes
  reported=$(wc -l <"$out")
  leaks=$(leak_reports "$err")
  crashes=$(sanitizer_errors "$err")
  # Memory after warm-up: the first sample from a tenth of the levels on, against the last one.
  local warm=$((levels / 10))
  awk -v warm="$warm" -v name="$name" -v status="$status" -v reported="$reported" -v leaks="$leaks" \
    -v crashes="$crashes" -v secs="$(( $(date +%s) - start ))" '
    $1 >= warm && !seen { first = $2; firstAt = $1; seen = 1 }
    $1 >= warm { if ($2 > max) max = $2; if (min == "" || $2 < min) min = $2; last = $2; lastAt = $1 }
    END {
      printf "%s: exit %d, levels reported %d, sanitizer errors %d, leak reports %d, %d s\n", name, status, reported, crashes, leaks, secs
      if (seen) printf "%s: resident memory after warm-up: %.1f MB at level %d, %.1f MB at level %d (min %.1f, max %.1f MB)\n", name, first / 1024, firstAt, last / 1024, lastAt, min / 1024, max / 1024
    }' "$samples"
  if [ "$status" -ne 0 ] || [ "$reported" -lt "$levels" ]; then
    echo "$name: the run did not complete; the end of its log:"
    tail -30 "$err"
    return 1
  fi
}

# Three levels in the window on a private X display: what the window brings in (the GL driver, D-Bus)
# must leave no report either.
window_soak() {
  local exe=$1 err="$work/window.log" display=":$((90 + RANDOM % 800))"
  if ! command -v Xvfb >/dev/null; then
    echo "window: skipped (no Xvfb; apt-get install xvfb)"
    return 0
  fi
  Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  local status=0 start
  start=$(date +%s)
  DISPLAY=$display SDL_AUDIODRIVER=dummy timeout 600 "$exe" --autoplay --levels 3 --seed "$seed" \
    --data-dir "$work/window-data" --log-level warn >"$work/window.report" 2>"$err" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  local leaks crashes
  leaks=$(leak_reports "$err")
  crashes=$(sanitizer_errors "$err")
  echo "window: exit $status, sanitizer errors $crashes, leak reports $leaks, $(( $(date +%s) - start )) s"
  if [ "$status" -ne 0 ] || [ "$leaks" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    echo "window: the end of its log:"
    tail -30 "$err"
    return 1
  fi
}

failed=0
soak sanitized "$sanitize_build/src/app/emberfrost" || failed=1
soak normal "$normal_build/src/app/emberfrost" || failed=1
window_soak "$sanitize_build/src/app/emberfrost" || failed=1
exit $failed
