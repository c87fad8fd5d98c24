#!/usr/bin/env bash
# Profile durability: SIGKILLs at random moments while the profile changes, and after each kill the store
# must open with every key holding a value that was written. Three loops, 1,000 kills each by default:
#   - the store itself (tests/long/platform/prefs/PrefsKillLongTest.cpp),
#   - the profile, settings and cosmetic components driven by a seeded list of changes,
#   - the whole game playing levels with the autopilot (tests/long/app/ProfileKillLongTest.cpp).
# (EMBERFROST_KILLS sets the count of the last two.) Prints kills, acknowledged writes, corrupt stores and lost acknowledged writes for each.
#   scripts/kill-test.sh          # 1,000 kills per loop
#   EMBERFROST_KILLS=100 scripts/kill-test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${EMBERFROST_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" >/dev/null
export EMBERFROST_KILLS=${EMBERFROST_KILLS:-1000}
start=$(date +%s)
log=$(mktemp)
status=0
"$build/tests/emberfrost_long_tests" --gtest_filter='PrefsStoreLong.*:ProfileKillLong.*' >"$log" 2>&1 || status=$?
grep -E '^(kills |components:|game:)|^\[  (PASSED|FAILED) |Failure|expected' "$log" || true
[ "$status" -eq 0 ] || echo "kill-test: failed; the whole log is $log"
echo "kill-test: took $(( $(date +%s) - start )) s"
exit "$status"
