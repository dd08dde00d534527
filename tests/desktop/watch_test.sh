#!/usr/bin/env bash
# quillmere --watch in a real X server: a saved change to the map is played where the hero stands; a
# broken change is kept out (the notice over the picture, the problems on standard error) and the game
# plays on; the gesture still ends it with status 0.
# Usage: watch_test.sh GAME DATA-DIR. Exit 77 means skipped.
set -euo pipefail

game=$1 data=$2
# skip, need_tools, make_scratch, within, game_alive, game_gone
source "$(dirname "$0")/../support/game_process.sh"

fail() {
  echo "FAILED: $*" >&2
  [ -s "$work/err" ] && { echo "--- game stderr:"; cat "$work/err"; } >&2
  exit 1
}
need_tools Xvfb xdotool import convert compare

make_scratch

shot() { import -window root "$work/$1.png"; }
differ() {  # pixels that differ between two shots, inside w x h at (x, y)
  convert "$work/$1.png" -crop "$5x$6+$3+$4" +repage "$work/a.png"
  convert "$work/$2.png" -crop "$5x$6+$3+$4" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
# The notice strip along the top: dark red where no glyph is drawn.
notice_shown() { shot notice && [ "$(convert "$work/notice.png" -crop 8x16+632+0 +repage -format '%[pixel:p{0,0}]' info:)" = "srgb(128,0,0)" ]; }
view_changed_from() { shot "$2" && [ "$(differ "$1" "$2" 0 20 640 420)" -gt 5000 ]; }
stderr_says() { grep -q "$1" "$work/err"; }

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
within 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

cp -r "$data" "$work/world"
# As in the window tests: what the desktop's libraries keep to the end is no leak of the game's.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  "$game" --window --data "$work/world" --watch </dev/null >"$work/out" 2>"$work/err" &
game_pid=$!
sleep 1.5
xdotool key space
sleep 1.5
game_alive || fail "the game ended early"
shot first

# A change saved as editors save: written aside, then renamed over the map (each line's last value
# is left as it is, with the line's ending).
awk -F, -v OFS=, 'NR >= 20 && NR <= 50 { for (i = 1; i < NF; i++) $i = 1 } 1' "$work/world/demo.map" >"$work/new.map"
mv "$work/new.map" "$work/world/demo.map"
within 10 view_changed_from first changed || fail "the view was not redrawn after the map changed"
within 5 stderr_says "the game goes on in the new one" || fail "no word that the world changed"

# A broken change is kept out: the notice shows, the view stays as it was.
printf '96,96\n1,2,x\n' >"$work/world/demo.map"
within 10 notice_shown || fail "no notice over the picture for the broken map"
within 5 stderr_says "the changed world has errors" || fail "the problems were not listed"
[ "$(differ changed notice 0 20 640 420)" -eq 0 ] || fail "the old world is not kept after a broken change"
grep -q "demo.map" "$work/err" || fail "the problem does not name the map"

xdotool mousemove_relative -- -2000 -2000
sleep 0.3
xdotool click 3
expect_clean_end "the gesture"
echo "PASSED: a saved change redraws the world, a broken one is kept out, the game ends by the gesture"
