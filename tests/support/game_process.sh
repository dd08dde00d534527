# Shell helpers for the tests that start the real game (sourced): waiting for a condition, and whether the
# game whose process id is in $game_pid still runs.

# within SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after SECONDS.
within() {
  local tries=$(($1 * 10)); shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Running, not merely waiting to be reaped: a zombie has ended although kill -0 still reaches it.
game_alive() {
  local state
  state=$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null) && [ -n "$state" ] && [ "$state" != Z ]
}
game_gone() { ! game_alive; }
