#!/usr/bin/env bash
# Determinism: N headless autopilot runs with the same seed and options (each from the same fresh install:
# a copy of one data folder that holds only the install's device id) must print byte-identical reports
# and leave byte-identical event logs (each run's analytics session id set aside); a run with another seed
# must differ.
#   scripts/determinism.sh                  # 100 runs of 5 levels, seed 7
#   scripts/determinism.sh 20 10 3          # runs, levels, seed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
runs=${1:-100}
levels=${2:-5}
seed=${3:-7}
"$root/scripts/build.sh" >/dev/null
exe="$build/src/app/emberfrost"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The install: its device id is made once and kept in the data folder, like a phone's.
"$exe" --headless --frames 1 --data-dir "$work/install" --log-level off >/dev/null
find "$work/install" -type f ! -name device-id -delete

play() {  # seed, output prefix
  rm -rf "$work/data" && cp -r "$work/install" "$work/data"
  "$exe" --headless --autoplay --levels "$levels" --ads mixed --side auto --json --seed "$1" \
    --data-dir "$work/data" --log-level error >"$2.report"
  # Each run starts an analytics session of its own (its id is not drawn from the seed): set it aside.
  "$exe" events --data-dir "$work/data" --json | sed -E 's/"session":"[0-9a-f]*"/"session":""/' >"$2.events"
}

start=$(date +%s)
play "$seed" "$work/first"
[ -s "$work/first.report" ] && [ -s "$work/first.events" ] || { echo "determinism: the first run printed nothing"; exit 1; }
differing=0
for i in $(seq 2 "$runs"); do
  play "$seed" "$work/run"
  if ! cmp -s "$work/first.report" "$work/run.report" || ! cmp -s "$work/first.events" "$work/run.events"; then
    differing=$((differing + 1))
    [ "$differing" -eq 1 ] && diff "$work/first.report" "$work/run.report" | head -5 || true
  fi
done
play $((seed + 1)) "$work/other"
other_differs=0
cmp -s "$work/first.report" "$work/other.report" && cmp -s "$work/first.events" "$work/other.events" || other_differs=1
echo "determinism: $runs runs of $levels levels with seed $seed: $((runs - differing)) identical to the first," \
  "$differing different ($(wc -l <"$work/first.report") report lines, $(wc -l <"$work/first.events") events);" \
  "seed $((seed + 1)) $([ "$other_differs" -eq 1 ] && echo differs || echo 'is THE SAME'); took $(( $(date +%s) - start )) s"
[ "$differing" -eq 0 ] && [ "$other_differs" -eq 1 ]
