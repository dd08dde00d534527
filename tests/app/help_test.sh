#!/usr/bin/env bash
# Every program's --help in the layout of its manual page, for the game, the tools and each subcommand:
# status 0, one line an option with its text beside it, none of CLI11's own notes (Excludes:, Needs:,
# REQUIRED, type names), no line wider than 100 columns, and every option the manual page names listed.
# Usage: help_test.sh GAME REPLAY-TOOL DATA-TOOL MANUAL-PAGE-FOLDER
set -euo pipefail

game=$1 replay=$2 data=$3 manuals=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The options a manual page lists: the long names on the line after each .TP.
manual_options() {
  grep -A1 '^\.TP' "$1" | grep '^\.B' | grep -oE '\\-\\-[a-z]+(\\-[a-z]+)*' | sed 's/\\-/-/g' | sort -u
}

check_help() {
  local label=$1; shift
  local status=0
  "$@" --help >"$work/help" 2>&1 </dev/null || status=$?
  [ "$status" -eq 0 ] || fail "$label --help exited $status"
  ! grep -nE 'Excludes:|Needs:|REQUIRED|\bTEXT\b|\bINT\b|:\{|:POSITIVE' "$work/help" ||
    fail "$label --help shows CLI11's notes:
$(cat "$work/help")"
  ! grep -nE '^  -[^ ]*( [^ ]+)?$' "$work/help" || fail "$label --help has an option without its text on its line:
$(cat "$work/help")"
  ! awk 'length > 100' "$work/help" | grep . || fail "$label --help has lines wider than 100 columns"
}

check_help quillmere "$game"
check_help quillmere-replay "$replay"
check_help quillmere-data "$data"
for command in check export import "import sprite" "import cursor" "import picture" "import palette" \
               "import font" "import tileset" "import map" "import all"; do
  # shellcheck disable=SC2086
  check_help "quillmere-data $command" "$data" $command
done

# Every option of a manual page is in its program's help (the data tool's: its commands' helps), and the
# other way round.
listed_options() { "$@" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | sed 's/^  \(-[a-z], \)\?//'; }
same_options() {
  local page=$1
  manual_options "$manuals/$page" >"$work/manual"
  sort -u "$work/listed" | diff "$work/manual" - >"$work/diff" || fail "$page and --help list different options:
$(cat "$work/diff")"
}
listed_options "$game" >"$work/listed" && same_options quillmere.6
listed_options "$replay" >"$work/listed" && same_options quillmere-replay.1
: >"$work/listed"
for kind in sprite cursor picture palette font tileset map all; do listed_options "$data" import $kind >>"$work/listed"; done
same_options quillmere-data.1
echo "PASSED: the game's, the tools' and the subcommands' help in the manual's layout"
