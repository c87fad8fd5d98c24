#!/usr/bin/env bash
# Fuzzes every loader of outside data with libFuzzer (clang, AddressSanitizer, UBSan) and prints, per
# target, the executions and the crashes found. Exit status 1 when any target found a crash.
#   scripts/fuzz.sh                    # 20 s per target (a few minutes in all; CI-able)
#   scripts/fuzz.sh 600                # ten minutes per target (the longer run, by hand)
#   scripts/fuzz.sh 60 levels sounds   # some targets only
# Seeds: the shipped content and the kept inputs of fuzz/corpus/<target>/; new interesting inputs go to
# build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/<target>/. A crash that is fixed is copied
# into fuzz/corpus/<target>/ so that the quick tests replay it (tests/fuzz/FuzzCorpusTest.cpp).
# EMBERFROST_FUZZ_BUILD_DIR and EMBERFROST_JOBS override the folder and the build's parallelism;
# EMBERFROST_FUZZ_WORKERS runs that many targets at once (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${EMBERFROST_JOBS:-$(nproc)}
workers=${EMBERFROST_FUZZ_WORKERS:-4}
seconds=${1:-20}
shift || true
all=(levels templates tuning catalogue skins trails sounds anim hooks input replay options events navcache)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev >/dev/null
start=$(date +%s)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEMBERFROST_FUZZ=ON \
  -DEMBERFROST_BUILD_TESTS=OFF -DEMBERFROST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")
echo "fuzz: build took $(( $(date +%s) - start )) s"

# Seeds of a target: the content files it reads, or small hand-made inputs.
seed() {
  local t=$1 dir=$2
  case $t in
    levels) cp "$root"/content/levels/level_*.json "$root"/content/levels/tutorial_*.json "$dir"/ ;;
    templates) cp "$root"/content/templates/*.json "$dir"/ ;;
    tuning) cp "$root"/content/game_data.json "$dir"/ ;;
    catalogue) cp "$root"/content/shop.json "$dir"/ ;;
    skins) cp "$root"/content/skins.json "$dir"/ ;;
    trails) cp "$root"/content/trails.json "$dir"/ ;;
    sounds) cp "$root"/content/sounds.json "$dir"/ ;;
    anim) cp "$root"/content/anim/*.json "$dir"/ ;;
    hooks) cp "$root"/content/feedback/hooks.json "$dir"/ ;;
    input)
      printf '%s' '{"screen":[1080,1920],"events":[{"frame":2,"pointer":"press","x":540,"y":960},{"time":0.05,"pointer":"move","x":1080,"y":0},{"frame":5,"pointer":"release"},{"frame":5,"key":"W","down":true},{"frame":6,"stick":[0.5,-0.5]}]}' >"$dir/walk.json" ;;
    replay)
      printf '%s' '{"version":1,"seed":7,"frames":120,"options":{"level":4,"levels":2,"side":"ice","ads":"watch","dev":false},"input":{"screen":[540,960],"events":[{"frame":3,"pointer":"press","x":270,"y":800},{"frame":4,"pointer":"release","x":270,"y":800},{"frame":9,"stick":[0.5,1]}]}}' >"$dir/replay.json" ;;
    events)
      # A small events file (512-byte pages) with a row of every kind the inspector meets: plain,
      # fields that are not JSON, bytes that are not UTF-8, control characters, a time beyond the calendar.
      sqlite3 "$dir/events.db" "PRAGMA page_size=512; CREATE TABLE events(id INTEGER PRIMARY KEY, session TEXT NOT NULL, time REAL NOT NULL, sdk TEXT NOT NULL, kind TEXT NOT NULL, fields TEXT NOT NULL); INSERT INTO events(session, time, sdk, kind, fields) VALUES ('0123456789abcdef', 1798761603.25, 'analytics', 'progression', '{"progression01":"Level_1"}'), ('s', 1798761604, 'user-acquisition', 'event', 'not json'), (CAST(x'ff41' AS TEXT), 1e300, CAST(x'c328' AS TEXT), 'design', CAST(x'7b2261223a2280ff227d' AS TEXT)), ('e', -1, 'analytics', CAST(x'1b5b33316d' AS TEXT), CAST(x'e280ae' AS TEXT));" ;;
    navcache)
      # Packed navigation tiles as a build writes them, made by the target program itself.
      EMBERFROST_FUZZ_SEEDS="$dir" "$build/fuzz/fuzz_navcache" -runs=0 "$dir" >/dev/null 2>&1 ;;
    options)
      printf -- '--headless\0--seed\0%s\0--level\0%s' 7 5 >"$dir/play"
      printf -- 'sim\0--from\0%s\0--to\0%s\0--runs\0%s\0--side\0ice' 1 4 2 >"$dir/sim"
      printf -- 'events\0--tail\0%s\0--json' 3 >"$dir/events" ;;
  esac
}

# A dictionary of the field names and strings of the seeds helps the fuzzer build valid JSON.
dictionary() {
  local dir=$1
  {
    printf '"{"\n"}"\n"["\n"]"\n":"\n","\n"true"\n"false"\n"null"\n"-1"\n"1e308"\n"0.0"\n'
    cat "$dir"/* | grep -ao '"[A-Za-z0-9_./ -]\{1,40\}"' | sort -u | sed 's/\\/\\\\/g; s/"/\\"/g; s/^/"/; s/$/"/'
  } >"$dir.dict"
}

run_target() {
  local t=$1
  local work="$build/corpus/$t" crashes="$build/crashes/$t" kept="$root/fuzz/corpus/$t" log="$build/logs/$t.log"
  mkdir -p "$work" "$crashes" "$kept" "$(dirname "$log")"
  seed "$t" "$work"
  dictionary "$work"
  local status=0
  (cd "$build" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$work.dict" -artifact_prefix="$crashes/" -close_fd_mask=1 -print_final_stats=1 "$work" "$kept") \
    >"$log" 2>&1 || status=$?
  local execs
  execs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  local found
  found=$(find "$crashes" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-10s executions %10s  crashes %s%s\n' "$t" "${execs:-?}" "$found" \
    "$([ "$status" -ne 0 ] && echo "  (stopped with status $status: see $log)")"
}

echo "fuzz: ${#targets[@]} targets, $seconds s each, $workers at a time"
rm -rf "$build/crashes"
results=$(mktemp)
printf '%s\n' "${targets[@]}" | xargs -P "$workers" -I{} bash -c "$(declare -f seed dictionary run_target); root='$root' build='$build' seconds='$seconds' run_target {}" >"$results"
sort "$results"
total=$(awk '{s += $3} END {print s + 0}' "$results")
crashed=$(awk '{s += $5} END {print s + 0}' "$results")
rm -f "$results"
echo "fuzz: $total executions in all, $crashed crashes; took $(( $(date +%s) - start )) s"
[ "$crashed" -eq 0 ]
