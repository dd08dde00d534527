#!/usr/bin/env bash
# The real game in a real X server: Xvfb with a 640 x 480 screen (so the picture is 1:1), driven by
# xdotool, seen through ImageMagick screenshots.
#   play:  started elsewhere than its data with the defaults: the introduction on the window's text
#          screen and its key typed there, the first frame, pointer motion, F12 picture, walking, the
#          stat screen and the exit gesture by instantaneous clicks
#   close: with the terminal console (QUILLMERE_WINDOWED=1 for the window), the window's close request
#          ends the game as the exit gesture does, and leaves the session's recording whole
#   close-intro: the close request while the text screen waits for its key ends the game the same way
#   none:  with no display at all the adapter check fails: its message, the stop, exit status 1
#   record: a session recorded with --record (walks held for different times, a menu click, the stat
#          screen there and back, the gesture) and replayed by the replay tool: its last picture is the
#          screen just before the gesture, pixel for pixel, and both end by the gesture
#   bare:  full screen on a 1920 x 1080 server with no window manager: the window covers the screen and
#          the first frame is the replay tool's at 2 x, centred, the rest black; resized from outside,
#          the picture follows (1 x, centred again); the gesture from the screen's corner ends the game
# Usage: window_test.sh play|close|close-intro|none|record|bare GAME DATA-DIR CLOSE-WINDOW-HELPER
#        INTRO-PICTURE-HELPER REPLAY-TOOL. Exit 77 means skipped.
set -euo pipefail

mode=$1 game=$2 data=$3 closer=$4 intro_picture=$5 replay=$6
# skip, need_tools, make_scratch, within, game_alive, game_gone
source "$(dirname "$0")/../support/game_process.sh"

fail() {
  echo "FAILED: $*" >&2
  for log in out err; do [ -s "$work/$log" ] && { echo "--- game std$log:"; cat "$work/$log"; } >&2; done
  exit 1
}

if [ "$mode" = none ]; then
  [ -e /dev/dri ] && skip "a display without X or Wayland may be reachable here (/dev/dri)"
  status=0
  output=$(cd "$data" && env -u DISPLAY -u WAYLAND_DISPLAY "$game" </dev/null 2>/dev/null) || status=$?
  expected=$'VGA card is not supported\nExiting program\n\n\nSTOP in checkEnvironment'
  [ "$output" = "$expected" ] || { echo "FAILED: the output was:"; echo "$output"; exit 1; } >&2
  [ "$status" -eq 1 ] || { echo "FAILED: exit status $status, not 1" >&2; exit 1; }
  echo "PASSED: no display gives the adapter message, the stop and status 1"
  exit 0
fi

need_tools Xvfb xdotool import convert compare

make_scratch
[ -f "$data/demo.map" ] || fail "no demo data in $data"


# No window manager runs; the bare screen is a full-HD one.
screen=640x480x24
[ "$mode" = bare ] && screen=1920x1080x24
start_xvfb "$screen"

shot() { import -window root "$work/$1.png"; }
# Pure white pixels of a shot inside the rectangle w x h at (x, y).
white_in() {
  convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}
# Pixels that differ between two shots, in the whole picture or in the rectangle w x h at (x, y).
differ() {
  local a=$work/$1.png b=$work/$2.png
  if [ $# -gt 2 ]; then
    convert "$a" -crop "$5x$6+$3+$4" +repage "$work/crop-a.png"
    convert "$b" -crop "$5x$6+$3+$4" +repage "$work/crop-b.png"
    a=$work/crop-a.png b=$work/crop-b.png
  fi
  compare -metric AE "$a" "$b" null: 2>&1 || true
}
# The shot holds the expected picture, w x h at (x, y), and nothing but black around it.
picture_at() {
  local shot=$1 expected=$work/$2.png w=$3 h=$4 x=$5 y=$6
  shot "$shot" || return 1
  convert "$work/$shot.png" -crop "${w}x$h+$x+$y" +repage "$work/inside.png"
  [ "$(compare -metric AE "$work/inside.png" "$expected" null: 2>&1 || true)" = 0 ] &&
    [ "$(convert "$work/$shot.png" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" \
      -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)" -eq 0 ]
}
walk_label_lit() { shot "$1" && [ "$(white_in "$1" 5 465 32 14)" -gt 0 ]; }
# The stat screen once its fade-in is done: its last text, white, over a picture unlike the shot
# "walked". The world back from it: the menu bar and the offsets text as "walked" shows them.
stat_shown() {
  shot stat && [ "$(white_in stat 450 280 160 16)" -gt 0 ] && [ "$(differ walked stat)" -gt 15000 ]
}
world_back() { walk_label_lit back && [ "$(differ walked back 0 0 120 14)" -eq 0 ]; }
pin_to_corner() { xdotool mousemove_relative -- -2000 -2000; }
move_by() { xdotool mousemove_relative -- "$1" "$2"; sleep 0.3; }
# A click as a touchpad tap or a remote desktop sends it: press and release in one batch of events.
click() { xdotool click "$1"; }
settle() { sleep "${1:-0.3}"; game_alive || fail "the game ended early"; }

# Standard input is empty: in the terminal its end is the key the introduction waits for; the window's
# text screen waits for a key typed in the window. HOME is ours, for F12.
mkdir "$work/home" "$work/elsewhere"
on_text_screen=''
[ "$mode" = play ] || [ "$mode" = record ] || [ "$mode" = close-intro ] || [ "$mode" = bare ] && on_text_screen=yes
if [ -n "$on_text_screen" ]; then
  launch=(--window)
  [ "$mode" = record ] && launch+=(--data "$data" --record "$work/session.txt")
  [ "$mode" = bare ] && launch=(--fullscreen --data "$data")
  (cd "$work/elsewhere" && exec env -u QUILLMERE_DATA -u QUILLMERE_WINDOWED HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$game" "${launch[@]}" </dev/null >"$work/out" 2>"$work/err") &
else
  (cd "$work/elsewhere" && exec env QUILLMERE_WINDOWED=1 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$game" --console terminal --data "$data" \
    --record "$work/closed.txt" </dev/null >"$work/out" 2>"$work/err") &
fi
game_pid=$!

find_window() {
  game_alive || fail "the game ended before its window opened"
  window=$(xdotool search --onlyvisible --name '^Quillmere$' 2>/dev/null | sed -n 1p) && [ -n "$window" ]
}
within 20 find_window || fail "no game window appeared"

if [ -n "$on_text_screen" ]; then
  # The window shows the game's own text screen at the key wait, the cursor in either blink phase.
  "$intro_picture" "$work/intro" || fail "the expected introduction picture could not be made"
  intro_shown() { shot intro && { [ "$(differ intro intro-on)" -eq 0 ] || [ "$(differ intro intro-off)" -eq 0 ]; }; }
  for phase in on off; do convert "$work/intro-$phase.ppm" "$work/intro-$phase.png"; done
  if [ "$mode" = bare ]; then
    for phase in on off; do convert "$work/intro-$phase.png" -scale 200% "$work/intro-$phase-2x.png"; done
    intro_shown() { picture_at intro intro-on-2x 1280 960 320 60 || picture_at intro intro-off-2x 1280 960 320 60; }
  fi
  within 10 intro_shown || fail "the window does not show the introduction ($(differ intro intro-on) pixels differ)"
  # A modifier alone is no key: the text screen stays.
  xdotool key shift
  settle 0.5
  within 2 intro_shown || fail "the introduction went away before its key"
  [ ! -s "$work/out" ] || fail "the introduction also went to the terminal: $(head -n2 "$work/out")"
  if [ "$mode" = close-intro ]; then
    "$closer" "$window"
    expect_clean_end "the window's close request at the introduction"
    echo "PASSED: the close request at the introduction ended the game with status 0"
    exit 0
  fi
  xdotool key space
fi
if [ "$mode" = bare ]; then
  # The first frame as the replay tool draws it, the pointer at the centre where the game starts it.
  printf 'key\nwait 2000\n' >"$work/first.txt"
  "$replay" --data "$data" --script "$work/first.txt" --out "$work/replay" >/dev/null 2>&1 || true
  [ -s "$work/replay/last.png" ] || fail "the replay tool drew no first frame"
  convert "$work/replay/last.png" -scale 200% "$work/expected-2x.png"
  within 20 picture_at full expected-2x 1280 960 320 60 ||
    fail "the full-screen picture is not the first frame at 2 x centred on the 1920 x 1080 screen"
  find_window || fail "the game's window went away"
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width/{w=$2} /Height/{h=$2} END{print w "x" h "+" x "+" y}')
  [ "$geometry" = 1920x1080+0+0 ] || fail "the full-screen window is $geometry, not the whole screen"
  # Any change of the window's size is followed: at 1000 x 800 the picture is 1 x, centred in it.
  xdotool windowsize "$window" 1000 800
  within 10 picture_at resized replay/last 640 480 180 160 ||
    fail "the picture did not follow the window to 1000 x 800"
  xdotool windowsize "$window" 1920 1080
  within 10 picture_at full expected-2x 1280 960 320 60 || fail "the picture did not follow the window back"
  xdotool mousemove_relative -- -5000 -5000
  sleep 0.3
  click 3
  expect_clean_end "the exit gesture from the screen's corner"
  echo "PASSED: full screen without a window manager: the picture at 2 x centred, following the window's size"
  exit 0
fi
within 20 walk_label_lit first || fail "the first frame never showed the highlighted Walk label"
[ -n "$on_text_screen" ] || grep -q "Press any key to continue." "$work/out" || fail "the introduction was not printed"

if [ "$mode" = close ]; then
  "$closer" "$window"
  expect_clean_end "the window's close request"
  # The recording is whole up to the close: it plays, to its end (a script cannot close a window).
  grep -q "^# the session ended: gesture, status 0" "$work/closed.txt" || fail "the recording was not finished"
  status=0
  "$replay" --data "$data" --script "$work/closed.txt" --out "$work/replay" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 3 ] || fail "the closed session's recording replayed with status $status"
  echo "PASSED: the close request ended the game with status 0, its recording whole"
  exit 0
fi

if [ "$mode" = record ]; then
  [ -x "$replay" ] || fail "no replay tool at $replay"
  # Walks with the button held for different times, from where the last one left the pointer.
  for walk in "160 0 0.25" "-60 -120 0.6" "-200 90 0.1" "120 120 0.45"; do
    read -r dx dy held <<<"$walk"
    move_by "$dx" "$dy"
    xdotool mousedown 1
    sleep "$held"
    xdotool mouseup 1
    settle 0.3
  done
  # A menu click: Talk is selected and Walk again; then the stat screen there and back.
  pin_to_corner
  move_by 60 470
  click 1
  settle
  move_by -40 0
  click 1
  settle
  shot walked
  move_by 160 0
  click 1
  within 10 stat_shown || fail "the stat screen did not open"
  pin_to_corner
  move_by 580 450
  click 1
  within 10 world_back || fail "leaving the stat screen did not bring the world back"
  # One more walk, then the pointer on the top-left pixel: the last picture before the gesture.
  move_by -300 -210
  xdotool mousedown 1
  sleep 0.35
  xdotool mouseup 1
  settle 0.5
  pin_to_corner
  settle 0.5
  shot before-gesture
  xdotool mousedown 3
  expect_clean_end "the exit gesture"
  xdotool mouseup 3

  grep -q "^# data fnv1a64-" "$work/session.txt" || fail "the recording has no data set header"
  grep -q "^# the session ended: gesture, status 0" "$work/session.txt" || fail "the recording does not say how it ended"
  status=0
  "$replay" --data "$data" --script "$work/session.txt" --out "$work/replay" >/dev/null 2>"$work/replay-err" ||
    status=$?
  [ "$status" -eq 0 ] || fail "the replay ended with status $status: $(cat "$work/replay-err")
$(cat "$work/session.txt")"
  grep -q '"end": "gesture"' "$work/replay/result.json" || fail "the replay did not end by the gesture"
  [ ! -s "$work/replay-err" ] || fail "the replay complained: $(cat "$work/replay-err")"
  different=$(differ before-gesture replay/last)
  [ "$different" -eq 0 ] || {
    # The evidence outlives the run only in a folder asked for: QUILLMERE_KEEP.
    [ -z "${QUILLMERE_KEEP:-}" ] ||
      cp "$work/session.txt" "$work/before-gesture.png" "$work/replay/last.png" "$QUILLMERE_KEEP/" 2>/dev/null || true
    fail "the replay's last picture differs from the screen in $different pixels
$(cat "$work/session.txt")"
  }
  echo "PASSED: the recorded session replays to the picture the player last saw, and both end by the gesture"
  exit 0
fi

# The pointer follows relative motion, pixel for pixel: from the screen centre to the top-left corner,
# then to (480, 240); nothing else on the screen changes. Each step waits for the picture to show it.
pointer_in_corner() { shot corner && [ "$(differ first corner 0 0 16 24)" -gt 0 ]; }
pointer_at_target() {
  shot moved && [ "$(differ corner moved 0 0 16 24)" -gt 0 ] &&
    [ "$(differ corner moved 464 216 32 48)" -gt 0 ]
}
pin_to_corner
within 5 pointer_in_corner || fail "the pointer did not reach the top-left corner"
move_by 480 240
within 5 pointer_at_target || fail "the pointer did not move from the corner to (480, 240)"
settle
shot moved
corner_change=$(differ corner moved 0 0 16 24)
target_change=$(differ corner moved 464 216 32 48)
all_change=$(differ corner moved)
[ "$all_change" -eq $((corner_change + target_change)) ] ||
  fail "the screen changed away from the pointer ($all_change vs $corner_change + $target_change)"

# F12 saves exactly what the screen shows, in the home folder (it has no Pictures folder).
xdotool key F12
within 5 grep -q "picture saved" "$work/err" || fail "F12 saved no picture"
shot after-f12
cp "$work/home/quillmere-0001.png" "$work/saved.png"
[ "$(differ after-f12 saved)" -eq 0 ] || fail "the F12 picture differs from the screen"

# Holding the left button beside the hero walks: the offsets text at (0, 0) changes. East first; a
# solid tile in the way sends the test on to the other directions from where the pointer stands.
offsets_changed() { shot walked && [ "$(differ before-walk walked 0 0 120 14)" -gt 0 ]; }
walked=''
for move in "0 0" "-320 0" "160 -140" "0 280"; do
  move_by $move
  shot before-walk
  xdotool mousedown 1
  within 2 offsets_changed && walked=yes
  xdotool mouseup 1
  [ -n "$walked" ] && break
done
[ -n "$walked" ] || fail "walking in any of four directions did not change the offsets text"
settle 0.5
shot walked

# The Stat label opens the stat screen; its return area brings the world back.
pin_to_corner
move_by 180 470
click 1
within 10 stat_shown || fail "the stat screen did not open"
pin_to_corner
move_by 580 450
click 1
within 10 world_back || fail "leaving the stat screen did not bring the world back"
settle

# The exit gesture: the pointer on the top-left pixel and the right button.
pin_to_corner
sleep 0.3
click 3
expect_clean_end "the exit gesture"
echo "PASSED: first frame, pointer, F12, walking, stat screen and the exit gesture"
