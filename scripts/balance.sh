#!/usr/bin/env bash
# Balance measurement: sim runs of levels 1-13, both sides, at every autopilot skill and for a few seeds,
# with every run's report kept; then the figures and the balance targets (scripts/balance.py).
#   scripts/balance.sh                 # 40 runs per level, side and skill; seeds 1 2 3
#   scripts/balance.sh 10 7            # 10 runs, seed 7 only
# Environment: BALANCE_DIR (where the reports go, default balance/ in the build folder), BALANCE_JOBS
# (worker processes, default 6), BALANCE_SKILLS (default "expert casual novice idle"), BALANCE_CONTENT
# (another content folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
runs=${1:-40}
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
out=${BALANCE_DIR:-$build/balance}
jobs=${BALANCE_JOBS:-6}
exe="$build/src/app/emberfrost"
mkdir -p "$out"
rm -f "$out"/*-s*.json
for skill in ${BALANCE_SKILLS:-expert casual novice idle}; do
  # A player who never steers never ends a tutorial (their clock does not run out): regular levels only.
  from=1
  [ "$skill" = idle ] && from=4
  for seed in "${seeds[@]}"; do
    "$exe" ${BALANCE_CONTENT:+--content "$BALANCE_CONTENT"} sim --from "$from" --to 13 --runs "$runs" --side both --skill "$skill" --seed "$seed" --jobs "$jobs" \
      --reports "$out/$skill-s$seed.json" >"$out/$skill-s$seed.txt"
  done
done
python3 "$root/scripts/balance.py" "$out"
