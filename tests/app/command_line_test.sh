#!/usr/bin/env bash
# The game's command line, run for real without a display: --help and --version answer and start
# nothing, a bad option is a usage error, a folder without the data is refused with a message that says
# where the game looked, before anything is written anywhere, --record keeps off an existing file, and
# --play refuses a walk it cannot read.
# Usage: command_line_test.sh GAME
set -euo pipefail

game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
mkdir "$work/cwd" "$work/empty"

# Runs the game in the working folder with no display, keeping its output and status.
run() {
  status=0
  (cd "$work/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u QUILLMERE_DATA "$@" </dev/null >"$work/out" 2>"$work/err") ||
    status=$?
}

run "$game" --help
[ "$status" -eq 0 ] || fail "--help exited $status"
for option in --data --window --fullscreen --console --version --record --force --play; do
  grep -q -- "$option" "$work/out" || fail "--help does not list $option"
done

run "$game" --version
[ "$status" -eq 0 ] && grep -Eq '^quillmere [0-9]+\.[0-9]+\.[0-9]+$' "$work/out" || fail "--version said: $(cat "$work/out")"

for bad in "--console tty" "--window --fullscreen" "--no-such-option" "--data" "--force" "--record" "--play" \
           "--play a.txt --record b.txt"; do
  # shellcheck disable=SC2086
  run "$game" $bad
  [ "$status" -eq 2 ] || fail "'$bad' exited $status, not 2"
done

# The parser's complaints quote what they refused with its control characters escaped.
escapes=$'\e]0;owned\a\e[2J'
for bad in "--console=$escapes" "$escapes" "--no-such-$escapes"; do
  run "$game" "$bad"
  [ "$status" -eq 2 ] || fail "an argument of escapes exited $status, not 2"
  grep -qF '\x1b]0;owned\x07\x1b[2J' "$work/err" || fail "the complaint does not show the escapes: $(cat -v "$work/err")"
  ! grep -q $'\e' "$work/err" || fail "an escape reached the terminal: $(cat -v "$work/err")"
done

# Neither the named folder nor the working folder gets the empty palette and font.
for how in option environment; do
  if [ "$how" = option ]; then run "$game" --data "$work/empty"; else run env QUILLMERE_DATA="$work/empty" "$game"; fi
  [ "$status" -eq 1 ] || fail "a folder without demo.lis by $how exited $status, not 1"
  grep -qF "$work/empty" "$work/err" || fail "the message by $how does not name the folder: $(cat "$work/err")"
  grep -q -- "--data DIR" "$work/err" || fail "the message by $how does not say how to name the data"
  [ ! -s "$work/out" ] || fail "the refusal by $how wrote to standard output"
  left=$(find "$work/empty" "$work/cwd" -mindepth 1)
  [ -z "$left" ] || fail "the refusal by $how left files: $left"
done
# --record never replaces a file unless --force says so: refused before the game starts, the file as it was.
mkdir "$work/data" && echo 1 > "$work/data/demo.lis"
echo "an earlier session" > "$work/session.txt"
run "$game" --data "$work/data" --record "$work/session.txt"
[ "$status" -eq 2 ] || fail "--record onto an existing file exited $status, not 2"
grep -q "session.txt: exists (--force replaces it)" "$work/err" || fail "the refusal said: $(cat "$work/err")"
[ "$(cat "$work/session.txt")" = "an earlier session" ] || fail "the refused --record changed the file"
# --play reads its walk before any window opens: one that cannot be read, or holds a line that is not a
# script command, is a usage error naming the file (and the line).
run "$game" --data "$work/data" --play "$work/no-such-walk.txt"
[ "$status" -eq 2 ] && grep -q "no-such-walk.txt: cannot be read" "$work/err" || fail "a missing walk: $status, $(cat "$work/err")"
printf 'key\nwait 10\njump 3\n' > "$work/walk.txt"
run "$game" --data "$work/data" --play "$work/walk.txt"
[ "$status" -eq 2 ] && grep -q 'walk.txt: line 3: unknown command "jump"' "$work/err" || fail "a bad walk: $status, $(cat "$work/err")"
echo "PASSED: help, version, usage errors, a folder without the data refused writing nothing, --record kept off an existing file, --play's bad walks"
