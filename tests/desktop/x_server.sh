# What the desktop tests share, sourced by them: polling a condition, and an Xvfb of their own on a free
# display, its screen 640 x 480 (so the picture is 1:1) unless given. The sourcing script has $work and
# fail().

# Polls a condition (a command) every 0.1 s for up to the given seconds.
within() {
  local seconds=$1; shift
  local tries=$((seconds * 10))
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Starts the server (its pid in xvfb_pid, for the script's cleanup) with the screen WxHxDEPTH given, and
# points DISPLAY at it. The server picks a free display number itself, so parallel runs never meet.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-640x480x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  within 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
