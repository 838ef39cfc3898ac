#!/usr/bin/env bash
# Runs the built suite again with the clock of every test set to chosen days
# that cross the calendar's edges: just after New Year's midnight west of
# UTC; the morning of July 1 (a new heating season) east of UTC, where the
# UTC day is still June 30; a leap day late in the evening east of UTC. Each
# run starts at the local time given and the clock goes on from there; the
# run fails unless the faked day reaches the tests (VESK_EXPECTED_DAY, checked
# by test_format). The short fuzzing test has nothing of the calendar and is
# left out. Run after scripts/test.sh (the same $VESK_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$top/build}
"$top/scripts/setup-debian.sh"
cd "$build"
runs=(
  "America/Los_Angeles|2028-01-01 00:20:00"
  "Asia/Yakutsk|2027-07-01 07:30:00"
  "Asia/Yakutsk|2028-02-29 23:30:00"
)
for run in "${runs[@]}"; do
  zone=${run%%|*}
  when=${run#*|}
  day=${when%% *}
  echo "== the suite on $when ($zone)"
  seen=$(TZ=$zone faketime "$when" date +%F)
  if [ "$seen" != "$day" ]; then
    echo "faketime did not set the day: $seen instead of $day" >&2
    exit 1
  fi
  TZ=$zone VESK_EXPECTED_DAY=$day QT_QPA_PLATFORM=offscreen faketime "$when" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -E '^fuzz_'
done
