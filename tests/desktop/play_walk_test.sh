#!/usr/bin/env bash
# quillmere --play in a real X server: the recorded walk plays in the window in real time, pauses on its
# key, and ends on the replay tool's last picture of the same script, pixel for pixel; Escape then ends it.
# Usage: play_walk_test.sh GAME DATA-DIR REPLAY-TOOL WALK. Exit 77 means skipped.
set -euo pipefail

game=$1 data=$2 replay=$3 walk=$4

# skip, need_tools, make_scratch, within, start_xvfb
source "$(dirname "$0")/../support/game_process.sh"

fail() {
  echo "FAILED: $*" >&2
  for log in out err; do [ -s "$work/$log" ] && { echo "--- game std$log:"; cat "$work/$log"; } >&2; done
  exit 1
}

need_tools Xvfb xdotool import compare
make_scratch
start_xvfb

status=0
"$replay" --data "$data" --script "$walk" --out "$work/replay" >/dev/null 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "the replay of the walk ended with status $status, not as the script ran out"

env ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$game" --window --data "$data" --play "$walk" \
  </dev/null >"$work/out" 2>"$work/err" &
game_pid=$!
shown() { xdotool search --onlyvisible --name '^Quillmere: a recorded walk$' >/dev/null 2>&1; }
within 20 shown || fail "no walk window appeared"

# Paused, the picture stands still; going on, the walk plays to its end.
sleep 1.5
xdotool key space
sleep 0.3
import -window root "$work/paused-a.png"
sleep 0.7
import -window root "$work/paused-b.png"
[ "$(compare -metric AE "$work/paused-a.png" "$work/paused-b.png" null: 2>&1 || true)" -eq 0 ] ||
  fail "the picture changed while the walk was paused"
grep -q "the walk ended" "$work/out" && fail "the walk ended while paused"
xdotool key space

within 30 grep -q "^quillmere: the walk ended: script-ended$" "$work/out" || fail "the walk did not end as the replay did"
sleep 0.3
import -window root "$work/last.png"
different=$(compare -metric AE "$work/last.png" "$work/replay/last.png" null: 2>&1 || true)
[ "$different" -eq 0 ] || fail "the walk's last picture differs from the replay's in $different pixels"

xdotool key Escape
expect_clean_end "Escape"
echo "PASSED: the walk played in the window, stood still while paused, and ended on the replay's last picture"
