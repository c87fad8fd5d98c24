#!/usr/bin/env bash
# Balance measurement: sim runs of levels 1-33 (the tutorials and three loops of layouts), both sides,
# at every autopilot skill and for a few seeds, with every run's outcome kept; then the figures and the
# balance targets (scripts/balance.py).
#   scripts/balance.sh                 # 40 runs per level, side and skill; seeds 404 505 606
#   scripts/balance.sh 10 7            # 10 runs, seed 7 only
# Environment: BALANCE_DIR (where the reports go, default balance/ in the build folder), BALANCE_JOBS
# (worker processes, default 5), BALANCE_SKILLS (default "expert casual novice idle"), BALANCE_TO (last
# level, default 33), BALANCE_CONTENT (another content folder), BALANCE_BASELINE (the program of the
# game before a change, with BALANCE_BASELINE_CONTENT its content folder: its casual fire side over the
# first loop, same seeds, is compared with this one's).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
runs=${1:-40}
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(404 505 606)
out=${BALANCE_DIR:-$build/balance}
jobs=${BALANCE_JOBS:-5}
to=${BALANCE_TO:-33}
exe="$build/src/app/emberfrost"
mkdir -p "$out"
rm -f "$out"/*-s*.json "$out"/*-s*.txt
for skill in ${BALANCE_SKILLS:-expert casual novice idle}; do
  # A player who never steers never ends a tutorial (their clock does not run out): regular levels only.
  from=1
  [ "$skill" = idle ] && from=4
  for seed in "${seeds[@]}"; do
    "$exe" ${BALANCE_CONTENT:+--content "$BALANCE_CONTENT"} sim --from "$from" --to "$to" --runs "$runs" --side both \
      --skill "$skill" --seed "$seed" --jobs "$jobs" --reports "$out/$skill-s$seed.json" --outcomes-only \
      >"$out/$skill-s$seed.txt"
  done
done
baseline=()
if [ -n "${BALANCE_BASELINE:-}" ]; then
  mkdir -p "$out/baseline"
  rm -f "$out/baseline"/*-s*.json
  for seed in "${seeds[@]}"; do
    "$BALANCE_BASELINE" ${BALANCE_BASELINE_CONTENT:+--content "$BALANCE_BASELINE_CONTENT"} sim --from 4 --to 13 \
      --runs "$runs" --side fire --skill casual --seed "$seed" --jobs "$jobs" --reports "$out/baseline/casual-s$seed.json" \
      >/dev/null
  done
  baseline=(--baseline "$out/baseline")
fi
python3 "$root/scripts/balance.py" "$out" "${baseline[@]}"
