#!/usr/bin/env bash
# The whole-process rows: start-up to the first frame against reading every data file with cat, the
# peak memory of a headless session, and (under Xvfb) the CPU time of the real game on its world screen,
# idle and walking (the introduction's key pressed in its window, the walk checked to move the view, the
# game ended by its exit gesture).
# Usage: bench/process.sh BUILD_DIR     (BUILD_DIR holds quillmere-replay, quillmere and data/)
set -euo pipefail

build=$(cd "${1:?usage: bench/process.sh BUILD_DIR}" && pwd)
data=$build/data
replay=$build/tools/replay/quillmere-replay
game=$build/quillmere
runs=${QUILLMERE_BENCH_RUNS:-31}
# The scratch folder, waiting for a condition, an X server of our own and game_alive, as the tests have them.
source "$(dirname "$0")/../tests/support/game_process.sh"
make_scratch

for needed in "$replay" "$data/demo.map"; do
  [ -e "$needed" ] || { echo "process.sh: $needed is missing; build the release preset first" >&2; exit 1; }
done

# Microseconds since the epoch, from bash's own clock.
now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

verdict() {  # value goal: "met" when value <= goal
  awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g) ? "met" : "MISSED" }'
}

# ---- start-up to the first frame

# The key, the first frame, then the exit gesture: the run ends as soon as the main loop first polls.
printf 'key\nwait 100\nmove 0 0\ndown right\nwait 100\n' >"$work/start.txt"
mapfile -t data_files < <(find "$data" -type f | sort)

replay_times=()
cat_times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now_us)
  "$replay" --data "$data" --script "$work/start.txt" --out "$work/start" >/dev/null 2>&1 ||
    { echo "process.sh: quillmere-replay failed on the start-up script" >&2; exit 1; }
  t1=$(now_us)
  cat -- "${data_files[@]}" >/dev/null
  t2=$(now_us)
  replay_times+=($((t1 - t0)))
  cat_times+=($((t2 - t1)))
done
grep -q '"gesture"' "$work/start/result.json" ||
  { echo "process.sh: the start-up run did not end by the gesture" >&2; exit 1; }
replay_ms=$(printf '%s\n' "${replay_times[@]}" | median | awk '{ printf "%.2f", $1 / 1000 }')
cat_ms=$(printf '%s\n' "${cat_times[@]}" | median | awk '{ printf "%.2f", $1 / 1000 }')
start_ratio=$(awk -v a="$replay_ms" -v b="$cat_ms" 'BEGIN { printf "%.2f", a / b }')

# ---- peak memory of a headless session: walking, the stat screen and back, the gesture

cat >"$work/session.txt" <<'EOF'
key
wait 100
move 440 240
down left
wait 3000
up left
wait 100
move 165 470
down left
wait 50
up left
wait 1000
move 580 450
down left
wait 50
up left
wait 1000
move 0 0
down right
wait 100
EOF
# GNU time reports the peak resident set of the process it runs.
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$replay" --data "$data" --script "$work/session.txt" --out "$work/session" \
    >/dev/null 2>&1 || { echo "process.sh: quillmere-replay failed on the session script" >&2; exit 1; }
  rss_mib=$(awk '{ printf "%.2f", $1 / 1024 }' "$work/rss.txt")
  rss_verdict=$(verdict "$rss_mib" 16)
else
  rss_mib="(no /usr/bin/time: install the time package)"
  rss_verdict=skipped
fi

printf '\nWhole-process rows (%s runs each, medians):\n' "$runs"
printf '%-44s | %10s | %10s | %-8s | %-8s | %s\n' row ours peer ratio goal ""
printf '%-44s | %7s ms | %7s ms | %6s x | <= 3 x   | %s\n' "start-up to first frame vs cat of the data" \
  "$replay_ms" "$cat_ms" "$start_ratio" "$(verdict "$start_ratio" 3)"
printf '%-44s | %6s MiB | %10s | %8s | <= 16 MiB | %s\n' "peak resident memory, headless session" "$rss_mib" "" "" \
  "$rss_verdict"

# ---- the real game under Xvfb: CPU time idle and walking, on the world screen

for tool in Xvfb xdotool import convert compare; do
  if [ ! -x "$game" ] || ! command -v "$tool" >/dev/null; then
    echo "CPU rows skipped: they need $game, Xvfb, xdotool and ImageMagick (import, convert, compare)"
    exit 0
  fi
done

fail() { echo "process.sh: $*" >&2; [ -s "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" >&2; exit 1; }

start_xvfb

shot() { import -window root "$work/$1.png"; }
# Pixels that differ between two shots inside the rectangle w x h at (x, y).
differ() {
  convert "$work/$1.png" -crop "$5x$6+$3+$4" +repage "$work/crop-a.png"
  convert "$work/$2.png" -crop "$5x$6+$3+$4" +repage "$work/crop-b.png"
  compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 || true
}
# The world screen: the selected Walk label of the menu bar in white.
walk_label_lit() {
  shot "$1" && [ "$(convert "$work/$1.png" -crop 32x14+5+465 +repage -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:)" -gt 0 ]
}
find_window() { game_alive && xdotool search --onlyvisible --name '^Quillmere$' >/dev/null 2>&1; }

(cd "$data" && QUILLMERE_WINDOWED=1 exec "$game" </dev/null >"$work/game.log" 2>&1) &
game_pid=$!
within 20 find_window || fail "no game window appeared"
# The introduction waits on the window's own text screen for a key typed there.
sleep 1
walk_label_lit intro && fail "the world screen showed before the introduction's key"
xdotool key space
within 20 walk_label_lit world || fail "the world screen did not follow the introduction's key"
sleep 1  # the first frames presented, the pointer still

ticks_per_second=$(getconf CLK_TCK)
# User plus system CPU ticks of the game so far (fields 14 and 15, counted after the command name).
cpu_ticks() { sed 's/.*) //' "/proc/$game_pid/stat" | awk '{ print $12 + $13 }'; }
# CPU use over the next ten seconds, as a percentage of one core.
cpu_percent_over_ten_seconds() {
  local before after
  before=$(cpu_ticks)
  sleep 10
  after=$(cpu_ticks)
  awk -v d=$((after - before)) -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", 100 * d / hz / 10 }'
}

shot before-idle
idle=$(cpu_percent_over_ten_seconds)
game_alive || fail "the game ended while idle"
shot after-idle
[ "$(differ before-idle after-idle 32 32 545 417)" -eq 0 ] || fail "the view changed while the game was idle"

# A large relative move pins the pointer in the top-left corner; from there, east of the hero, ring 2.
xdotool mousemove_relative -- -2000 -2000
xdotool mousemove_relative 440 240
sleep 0.3
shot before-walk
xdotool mousedown 1
walking=$(cpu_percent_over_ten_seconds)
shot walked
xdotool mouseup 1
game_alive || fail "the game ended while walking"
moved=$(differ before-walk walked 32 32 545 417)
[ "$moved" -gt 10000 ] || fail "walking did not move the view ($moved pixels of the view changed)"
sleep 0.3  # walk mode gives the pointer back the whole screen

# The exit gesture ends the game: the pointer on the top-left pixel, the right button.
xdotool mousemove_relative -- -2000 -2000
sleep 0.2
xdotool mousedown 3
sleep 0.3  # held across several polls, so the game sees the press
xdotool mouseup 3
expect_clean_end "the exit gesture" 5

printf '%-44s | %8s %% | %10s | %8s | <= 1 %%    | %s\n' "CPU of the real game, world screen idle 10 s" "$idle" "" "" \
  "$(verdict "$idle" 1)"
printf '%-44s | %8s %% | %10s | %8s | <= 10 %%   | %s\n' "CPU of the real game, walking 10 s" "$walking" "" "" \
  "$(verdict "$walking" 10)"
echo "walking moved $moved pixels of the view; the game ended by the exit gesture with status 0"
