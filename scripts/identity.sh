#!/usr/bin/env bash
# Identity: what a change that should not change behaviour must leave byte-identical, compared between two
# builds of the game on the same content. Both programs play the same seeded runs; their outputs go to
# OUT/base and OUT/new (session and tracking ids blanked, temporary paths replaced), then are compared.
#   scripts/identity.sh BASE_EXE NEW_EXE                 # every section but bench
#   scripts/identity.sh BASE_EXE NEW_EXE sim gallery     # only these sections
# Sections: cli (--help, --version, refused command lines with their messages and exit statuses),
# autoplay (14 levels, seeds 3 and 7, each side: reports and event logs), sim (four tables, worker and
# process-per-run, with their reports), gallery (every picture, English and German), record (a recording,
# its replay, refused recordings), content (broken character templates and skin test content), window
# (screenshots through SDL's offscreen driver: menu, test scenes, developer panel, autoplay) and bench
# (figure names, units and targets, not values; its sim figures use every core).
# IDENTITY_CONTENT (default: content/ of this checkout) is the content both play; IDENTITY_OUT (default: a
# temporary folder, removed when the outputs are the same) keeps the outputs. Exit status: 0 when every
# output is the same, 1 when some differ (diff says which), 2 for a wrong command line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --play ]; then
  if [ $# -lt 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    sed -n '2,16s/^# \{0,1\}//p' "$0" >&2
    exit 2
  fi
  base=$(realpath "$1") new=$(realpath "$2"); shift 2
  content=$(realpath "${IDENTITY_CONTENT:-$root/content}")
  [ $# -eq 0 ] && set -- cli autoplay sim gallery record content window
  outs=${IDENTITY_OUT:-$(mktemp -d /tmp/emberfrost-identity-XXXXXX)}
  for side in base new; do
    exe=$base; [ $side = new ] && exe=$new
    echo "identity: playing $exe"
    "$0" --play "$exe" "$content" "$outs/$side" "$@"
  done
  if diff -r "$outs/base" "$outs/new"; then
    echo "identity: the same ($(find "$outs/base" -type f | wc -l) outputs: $*)"
    [ -z "${IDENTITY_OUT:-}" ] && rm -rf "$outs"
    exit 0
  fi
  echo "identity: outputs differ (kept in $outs)"
  exit 1
fi

# --play EXE CONTENT OUT SECTION...: every section's runs with one program.
exe=$2 content=$3 out=$4; shift 4
rm -rf "$out" && mkdir -p "$out"
work=$(mktemp -d /tmp/emberfrost-identity-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
ef() { "$exe" --content "$content" "$@"; }
blank() { sed -E 's/"session":"[0-9a-f]*"/"session":""/g;s/"trackingId":"[0-9a-f]*"/"trackingId":""/g'; }
# run NAME ARGS...: stdout, stderr (the run's paths replaced) and exit status into NAME.
run() {
  local name=$1; shift
  "$@" >"$out/$name.out" 2>"$out/$name.err"
  echo "rc $?" >>"$out/$name.out"
  sed -i "s#$work#WORK#g;s#$content#CONTENT#g" "$out/$name.out" "$out/$name.err"
  grep -v '^ALSA lib' "$out/$name.err" >"$out/$name.err2"; mv "$out/$name.err2" "$out/$name.err"
}

for section in "$@"; do
  case $section in
  cli)
    mkdir -p "$out/cli"
    run cli/help "$exe" --help
    run cli/version-rc "$exe" --version
    sed -i -E 's/\(commit [^)]*\)/(commit)/' "$out/cli/version-rc.out"
    for sub in sim events bench gallery; do run cli/help-$sub "$exe" $sub --help; done
    run cli/no-display env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$exe" --frames 1 --data-dir "$work/nd"
    printf '{"version":1,"seed":1,"frames":5,"input":{"events":[]}}' >"$work/rec.json"
    i=0
    while IFS= read -r line; do
      i=$((i + 1))
      eval "args=($line)"
      run "cli/bad-$i" "$exe" "${args[@]}"
    done <<EOF
--bogus
--seconds 0
--seconds inf
--frames 0
--seconds 1 --frames 2
--seed -1
--seed 18446744073709551616
--side fire
--autoplay --side water
--levels 3
--skill casual
--headless --screenshot x.png
--headless --frame-stats
--replay $work/rec.json --seed 3
--replay $work/rec.json --autoplay --level 2
--replay /nonexistent/rec.json
--input /nonexistent/in.json
--data-dir ''
--content ''
--language 'x y'
--log-level loud
--level 0
--level abc
--ads sometimes
sim --from 5 --to 3
sim --runs 0
sim --side both --jobs 0
sim --reports ''
events --tail 0
events --tail x
bench --only nope
bench --long --bogus
gallery
gallery a b
--content /nonexistent/content --headless --frames 1
EOF
    ;;
  autoplay)
    mkdir -p "$out/autoplay"
    ef --headless --frames 1 --data-dir "$work/install" --log-level off >/dev/null
    find "$work/install" -type f ! -name device-id -delete
    for seed in 3 7; do for side in fire ice auto; do
      rm -rf "$work/data" && cp -r "$work/install" "$work/data"
      ef --headless --autoplay --levels 14 --ads mixed --side $side --json --seed $seed --data-dir "$work/data" \
        --log-level error >"$out/autoplay/report-$seed-$side.txt" 2>&1
      echo "rc $?" >>"$out/autoplay/report-$seed-$side.txt"
      "$exe" events --data-dir "$work/data" --json | blank >"$out/autoplay/events-$seed-$side.txt"
      "$exe" events --data-dir "$work/data" --tail 5 | awk '{$2=""; print}' >"$out/autoplay/events-text-$seed-$side.txt"
    done; done
    # Casual skill, a later level, plain text report.
    ef --headless --autoplay --levels 3 --level 9 --skill casual --seed 11 --data-dir "$work/d2" --log-level error \
      >"$out/autoplay/report-casual.txt" 2>&1; echo "rc $?" >>"$out/autoplay/report-casual.txt"
    ;;
  sim)
    mkdir -p "$out/sim"
    run sim/table-1 ef sim --from 1 --to 14 --runs 6 --side both --seed 1 --jobs 5 --reports "$work/r1.json"
    cp "$work/r1.json" "$out/sim/reports-1.json"
    run sim/table-2 ef sim --from 2 --to 9 --runs 4 --side both --seed 2 --skill casual --jobs 4 --json
    run sim/table-3 ef sim --from 3 --to 8 --runs 2 --side ice --seed 5 --jobs 3 --process-per-run \
      --reports "$work/r3.json"
    cp "$work/r3.json" "$out/sim/reports-3.json"
    run sim/table-4 ef sim --from 1 --to 6 --runs 3 --side fire --seed 9 --jobs 2 --reports "$work/r4.json" \
      --outcomes-only --json
    cp "$work/r4.json" "$out/sim/reports-4.json"
    run sim/no-content "$exe" --content /nonexistent/content sim --from 1 --to 2 --runs 1 --jobs 1
    run sim/bad-reports ef sim --from 4 --to 4 --runs 1 --jobs 1 --reports /nonexistent/dir/r.json
    ;;
  gallery)
    mkdir -p "$out/gallery" "$out/gallery-de"
    run gallery/run ef gallery "$work/gallery" --seed 5
    cp "$work"/gallery/*.png "$out/gallery/"
    run gallery-de/run ef gallery "$work/gallery-de" --language de
    cp "$work"/gallery-de/*.png "$out/gallery-de/"
    ;;
  record)
    mkdir -p "$out/record"
    run record/rec ef --headless --autoplay --levels 2 --level 5 --side ice --seed 9 --json --record "$work/r.json" \
      --data-dir "$work/rd1" --log-level error
    cp "$work/r.json" "$out/record/recording.json"
    run record/replay ef --headless --replay "$work/r.json" --json --data-dir "$work/rd2" --log-level error
    i=0
    while IFS= read -r text; do
      i=$((i + 1))
      printf '%s' "$text" >"$work/bad-$i.json"
      run "record/bad-$i" ef --headless --replay "$work/bad-$i.json" --data-dir "$work/rd3" --log-level error
    done <<'EOF'
{"version":1,"seed":1,"frames":5
[1,2]
{"version":2,"seed":1,"frames":5,"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"extra":1,"input":{"events":[]}}
{"version":1,"seed":-1,"frames":5,"input":{"events":[]}}
{"version":1,"seed":1,"frames":0,"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":[],"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"level":0},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"levels":"x"},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"side":"water"},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"skill":"pro"},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"ads":"some"},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"dev":1},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"autoplay":"yes"},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"host":"phone"},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"seed":3},"input":{"events":[]}}
{"version":1,"seed":1,"frames":5}
{"version":1,"seed":1,"frames":5,"input":{"events":{}}}
{"version":1,"seed":1,"frames":5,"input":{"events":[{"time":0.5,"key":"W"}]}}
{"version":1,"seed":1,"seed":2,"frames":5,"input":{"events":[]}}
{"version":1,"seed":1,"frames":5,"options":{"level":3,"side":"fire","autoplay":false,"host":"headless"},"input":{"events":[{"frame":2,"key":"W","down":true}]}}
EOF
    ;;
  content)
    mkdir -p "$out/content"
    i=0
    while IFS='|' read -r file change scene; do
      i=$((i + 1))
      rm -rf "$work/c" && cp -r "$content" "$work/c"
      python3 - "$work/c/$file" "$change" <<'PY'
import json, sys
path, change = sys.argv[1], sys.argv[2]
d = json.load(open(path))
exec(change)
json.dump(d, open(path, 'w'), indent=1)
PY
      echo "$file: $change" >"$out/content/case-$i.txt"
      run "content/case-$i" "$exe" --content "$work/c" --headless --frames 3 ${scene:+--scene $scene} \
        --data-dir "$work/cd" --log-level error
    done <<'EOF'
templates/fire_char.json|d['bogus'] = 1|
templates/fire_char.json|d['kind'] = 'water'|
templates/fire_char.json|d['ai'] = 'Bogus'|
templates/fire_char.json|d['animator'] = 'anim/none.json'|
templates/fire_char.json|d['agent']['radius'] = -1|
templates/fire_char.json|d['agent']['wings'] = 2|
templates/fire_char.json|d['agent']['speed'] = -3|
templates/fire_char.json|del d['trigger']|
templates/fire_char.json|d['trigger']['height'] = 0|
templates/fire_char.json|d['model'] = []|
templates/fire_char.json|d['outline'] = {'parts': ['Body', 'Nope']}|
templates/fire_char.json|d['outline'] = {'width': -1}|
templates/fire_char.json|d['outline'] = {'colour': 3}|
templates/fire_char.json|d['nameLabel'] = {'fontSize': 0}|
templates/fire_char.json|d['nameLabel'] = {'size': 3}|
templates/fire_char.json|d['helpBubble'] = {'offset': [0, 1, 0]}|
templates/fire_char.json|d['helpBubble'] = {'parts': 'x'}|
templates/fire_char.json|d['marker'] = {'bodyRadius': -1}|
templates/fire_char.json|d['marker'] = {'colour': 1}|
templates/fire_char.json|d['feedbacks'] = {'dance': []}|
templates/fire_char.json|d['crown'] = []|
templates/fire_char.json|d['frostgaze'] = {}|
templates/fire_char.json|del d['iceBlock']|
templates/fire_char.json|d['boostGlow'] = 5|
templates/ice_king.json|d['frostgaze']['vision_near_range'] = d['frostgaze'].get('vision_range', 10) + 5|
templates/ice_king.json|d['frostgaze']['vision_angle'] = 400|
templates/ice_king.json|d['frostgaze']['vision_mask'] = ['NoSuchLayer']|
templates/ice_king.json|d['frostgaze']['sight'] = 1|
templates/ice_king.json|del d['frostgaze']|
templates/ice_king.json|d['visionCone'] = {'precision': 0}|
templates/ice_king.json|d['visionCone'] = {'glow': 1}|
templates/ice_king.json|d['visionCone'] = {'obstacle_mask': ['Nope']}|
templates/ice_king.json|del d['distanceTrigger']|
templates/ice_king.json|d['distanceTrigger'] = {'radius': 0}|
templates/ice_king.json|d['eyeHeight'] = -2|
templates/ice_king.json|d['marker'] = {'enabled': 'x'}|
tools/skin_test.json|d['bodyPart'] = 'Nope'|SkinTest
tools/skin_test.json|d['bodyPart'] = ''|SkinTest
tools/skin_test.json|d['SkinDemon'] = ['NoSuchSkin']|SkinTest
tools/skin_test.json|d['extra'] = 1|SkinTest
tools/skin_test.json|d['FireMaterial'] = {'shine': 1}|SkinTest
tools/skin_test.json|d['model'] = 'templates/ice_king.json'|SkinTest
EOF
    ;;
  window)
    mkdir -p "$out/window"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    shot() { local name=$1; shift; run "window/$name" ef "$@" --screenshot "$work/$name.png" --data-dir "$work/w-$name" \
      --log-level error; cp "$work/$name.png" "$out/window/"; }
    shot menu --frames 90 --seed 3
    shot skintest --scene SkinTest --frames 30
    shot navtester --scene NavMeshTester --frames 60
    cat >"$work/admin.json" <<'EOF'
{"screen":[1080,1920],"events":[{"frame":60,"pointer":"press","x":1000,"y":330},{"frame":62,"pointer":"release"}]}
EOF
    shot admin --dev --input "$work/admin.json" --frames 90
    shot autoplay --autoplay --side fire --level 5 --seed 4 --frames 900 --json
    shot ice --autoplay --side ice --level 7 --seed 8 --frames 1400
    run window/levels ef --frames 3000 --autoplay --levels 1 --level 4 --seed 2 --json --data-dir "$work/w-levels" \
      --log-level error
    unset SDL_VIDEODRIVER SDL_AUDIODRIVER
    ;;
  bench)
    mkdir -p "$out/bench"
    ef bench --json 2>"$out/bench/err.txt" | python3 -c '
import json, re, sys
for line in sys.stdin:
    j = json.loads(line)
    note = re.sub(r"-?[0-9.]+", "N", j.get("note", ""))
    print(j["figure"], "|", j["unit"], "|", j["target"], "|", j["runs"], "|", note)' >"$out/bench/figures.txt"
    ef bench --only reload | sed -E 's/[0-9]+\.[0-9]+/N/g' >"$out/bench/text-reload.txt"
    ;;
  esac
done
