#!/usr/bin/env bash
# Instructions per simulated second of a headless process: the autopilot plays 5 levels from level 4 on
# one side (start-up, menus and post-match chains included), counted by valgrind's callgrind with the
# navigation meshes already cached; the simulated time is the process's frames (1/60 s each), read from
# the same count (the calls of Engine::Frame). Instruction counts do not depend on the machine's load,
# so figures from before and after a change compare even on a busy machine.
#   scripts/instructions.sh                 # both sides, seeds 1 2 3
#   scripts/instructions.sh fire 1          # one side, seed 1
# Environment: EMBERFROST_EXE (another build of the program), EMBERFROST_CONTENT (its content folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${EMBERFROST_EXE:-${EMBERFROST_BUILD_DIR:-$root/build}/src/app/emberfrost}
sides=${1:-fire ice}
seeds=${2:-1 2 3}
command -v valgrind >/dev/null || { echo "instructions: valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }
[ -x "$exe" ] || { echo "instructions: no program at $exe (build it with scripts/build.sh)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export EMBERFROST_CACHE_DIR="$work/cache"
content=()
[ -n "${EMBERFROST_CONTENT:-}" ] && content=(--content "$EMBERFROST_CONTENT")

for side in $sides; do
  total=0 frames=0
  for seed in $seeds; do
    args=("${content[@]}" --headless --autoplay --level 4 --levels 5 --side "$side" --seed "$seed" --ads skip
          --log-level error)
    # A first run builds and caches the meshes of the levels; the counted run reads them. It runs under
    # callgrind too: there the layouts' floating-point placements come out a hair apart from a native run's
    # (or another valgrind tool's), so their meshes would not be the ones looked for.
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" "${args[@]}" --data-dir "$work/warm-$side-$seed" \
      >/dev/null 2>&1
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$exe" "${args[@]}" \
      --data-dir "$work/data-$side-$seed" >/dev/null 2>"$work/valgrind.log" ||
      { echo "instructions: the counted run failed:" >&2; tail -5 "$work/valgrind.log" >&2; exit 1; }
    read -r ir calls < <(python3 - "$work/cg" <<'PY'
import re, sys
ir, calls, names, frame_ids = 0, 0, {}, set()
pending = False
for line in open(sys.argv[1], errors="replace"):
    if line.startswith("summary:") or line.startswith("totals:"):
        ir = max(ir, int(line.split()[1]))
    elif line.startswith("fn=") or line.startswith("cfn="):
        # Names are given once, with their number; later lines name the number alone.
        m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line.strip())
        if m and m.group(2): names[m.group(1)] = m.group(2)
        if line.startswith("cfn="):
            pending = bool(m) and names.get(m.group(1), "").startswith("platform::Engine::Frame(")
    elif line.startswith("calls=") and pending:
        calls += int(line.split("=")[1].split()[0])
        pending = False
print(ir, calls)
PY
)
    [ -n "${INSTRUCTIONS_VERBOSE:-}" ] && echo "  $side seed $seed: $ir instructions, $calls frames" >&2
    total=$((total + ir))
    frames=$((frames + calls))
  done
  python3 -c "
ir, frames = $total, $frames
seconds = frames / 60.0
print(f'$side: {ir/1e6:,.0f} M instructions over {frames} frames ({seconds:.1f} s simulated): {ir/seconds/1e6:.2f} M per simulated second')"
done
