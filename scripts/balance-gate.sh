#!/usr/bin/env bash
# The balance gate: the sim on fixed seeds over the tutorials (novice) and the first loop of layouts,
# levels 4-13 (casual, novice and idle), both sides; fails (exit 1) when a level's win rate, all seeds
# together, leaves its band (scripts/balance.py, GATE_BANDS). The sim is deterministic, so the gate
# gives the same verdict every time for the same program and content. About a minute on two cores.
# Environment: EMBERFROST_BUILD_DIR (the build folder, default build/), BALANCE_JOBS (worker processes,
# default 2), BALANCE_CONTENT (another content folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
jobs=${BALANCE_JOBS:-2}
exe="$build/src/app/emberfrost"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=40
seeds=(11 12 13)
sim() {  # skill from to
  for seed in "${seeds[@]}"; do
    "$exe" ${BALANCE_CONTENT:+--content "$BALANCE_CONTENT"} sim --from "$2" --to "$3" --runs "$runs" --side both \
      --skill "$1" --seed "$seed" --jobs "$jobs" --reports "$out/$1-s$seed.json" --outcomes-only >/dev/null
  done
}
sim casual 4 13
sim novice 1 13
sim idle 4 13
python3 "$root/scripts/balance.py" --gate "$out"
