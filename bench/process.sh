#!/usr/bin/env bash
# The whole-process rows: start-up to the first frame against reading every data file with cat, the
# peak memory of a headless session, and (under Xvfb) the CPU time of the real game idle and walking.
# Usage: bench/process.sh BUILD_DIR     (BUILD_DIR holds quillmere-replay, quillmere and data/)
set -euo pipefail

build=$(cd "${1:?usage: bench/process.sh BUILD_DIR}" && pwd)
data=$build/data
replay=$build/tools/replay/quillmere-replay
game=$build/quillmere
runs=${QUILLMERE_BENCH_RUNS:-31}
work=$(mktemp -d)
xvfb_pid=
game_pid=

cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid"; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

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

# ---- the real game under Xvfb: CPU time idle and walking

if [ ! -x "$game" ] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "CPU rows skipped: they need $game, Xvfb and xdotool"
  exit 0
fi

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$data" && QUILLMERE_WINDOWED=1 exec "$game" </dev/null >"$work/game.log" 2>&1) &
game_pid=$!
sleep 3  # the introduction, the mode change and the first frame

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

kill -0 "$game_pid" 2>/dev/null || { echo "process.sh: the game did not start:"; cat "$work/game.log"; exit 1; }
idle=$(cpu_percent_over_ten_seconds)

# A large relative move pins the pointer in the top-left corner; from there, east of the hero, ring 2.
xdotool mousemove_relative -- -2000 -2000
xdotool mousemove_relative 440 240
xdotool mousedown 1
walking=$(cpu_percent_over_ten_seconds)
xdotool mouseup 1
sleep 0.3  # walk mode gives the pointer back the whole screen

# The exit gesture ends the game; it is stopped only if it does not end by itself.
xdotool mousemove_relative -- -2000 -2000
sleep 0.2
xdotool mousedown 3
sleep 0.3  # held across several polls, so the game sees the press
xdotool mouseup 3
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
ended_by_gesture=yes
if kill -0 "$game_pid" 2>/dev/null; then
  ended_by_gesture="no (stopped)"
  kill "$game_pid"
fi
wait "$game_pid" 2>/dev/null || true
game_pid=

printf '%-44s | %8s %% | %10s | %8s | < 1 %%     | %s\n' "CPU of the real game, idle 10 s" "$idle" "" "" \
  "$(awk -v v="$idle" 'BEGIN { print (v < 1) ? "met" : "MISSED" }')"
printf '%-44s | %8s %% | %10s | %8s | < 10 %%    | %s\n' "CPU of the real game, walking 10 s" "$walking" "" "" \
  "$(awk -v v="$walking" 'BEGIN { print (v < 10) ? "met" : "MISSED" }')"
echo "the game ended by the exit gesture: $ended_by_gesture"
