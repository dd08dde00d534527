# Shell helpers for the tests that start the real game (sourced): a skip, the tools a test needs, a scratch
# folder, waiting for a condition, an X server of the test's own, and whether the game whose process id is
# in $game_pid still runs.

# Status 77 is ctest's skip (SKIP_RETURN_CODE).
skip() { echo "SKIPPED: $*"; exit 77; }
# need_tools TOOL...: skips the test when one of them is not installed.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh test installs it)"
  done
}

# within SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after SECONDS.
within() {
  local tries=$(($1 * 10)); shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# start_xvfb [WxHxDEPTH]: an Xvfb of the test's own ($xvfb_pid, ended with the scratch folder), its screen
# 640 x 480 (the picture 1:1) unless given, and DISPLAY pointed at it. The server picks a free display
# number itself, so parallel runs never meet. Needs make_scratch first, and the test's fail.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-640x480x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  within 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Running, not merely waiting to be reaped: a zombie has ended although kill -0 still reaches it.
game_alive() {
  local state
  state=$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null) && [ -n "$state" ] && [ "$state" != Z ]
}
game_gone() { ! game_alive; }

# expect_clean_end WHAT [SECONDS]: the game ends within SECONDS (10 unless given) after WHAT, with exit
# status 0; otherwise the test's fail, naming WHAT.
expect_clean_end() {
  within "${2:-10}" game_gone || fail "the game is still running after $1"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=''
  [ "$status" -eq 0 ] || fail "exit status $status after $1"
}

# make_scratch: a scratch folder $work, removed when the test ends, with the game and the X server it
# started ($game_pid, $xvfb_pid) ended first.
make_scratch() {
  work=$(mktemp -d)
  xvfb_pid='' game_pid=''
  trap end_scratch EXIT
}
end_scratch() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true  # the install test leaves read-only folders
  rm -rf "$work"
}
