#!/usr/bin/env bash
# The installation, as a packaged game would be laid out: installed into a temporary prefix, the prefix
# moved elsewhere, and the moved copy run from an unrelated folder without --data.
#   layout: every file in its place (tests/package checks what the metadata files say); the installed
#           data, read-only, played through the installed replay tool and left as it was
#   play:   the installed game under Xvfb with the new defaults (a window, the text screen in it) finds
#           its installed data and reaches the first frame
# Usage: install_test.sh layout|play BUILD-DIR. Exit 77 means skipped.
set -euo pipefail

mode=$1 build=$2
# skip, need_tools, make_scratch, within, game_alive, game_gone
source "$(dirname "$0")/../support/game_process.sh"
make_scratch
fail() {
  echo "FAILED: $*" >&2
  for log in out err; do [ -s "$work/$log" ] && { echo "--- std$log:"; cat "$work/$log"; } >&2; done
  exit 1
}

if [ "$mode" = play ]; then
  need_tools Xvfb xdotool import convert
fi

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
mv "$work/prefix" "$work/moved"
prefix=$work/moved
mkdir "$work/elsewhere"
cd "$work/elsewhere"

data=share/games/quillmere
if [ "$mode" = layout ]; then
  # The game and its data as Debian's games policy has them, the tools in bin/, under any prefix.
  for file in games/quillmere bin/quillmere-replay bin/quillmere-data bin/quillmere-make-data \
              $data/demo.lis $data/demo.map $data/newpal2.pal $data/stat2.pcx $data/char/wizard16.spr $data/mouse24.mos \
              share/applications/org.quillmere.Quillmere.desktop share/metainfo/org.quillmere.Quillmere.metainfo.xml \
              share/man/man6/quillmere.6.gz share/doc/quillmere/copyright share/doc/quillmere/changelog.gz; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
  done
  [ ! -e "$prefix/bin/quillmere" ] || fail "the game is installed in bin/ as well as games/"
  for size in 32 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quillmere.png
    [ -s "$icon" ] || fail "the ${size}x${size} icon is not installed"
  done
  [ ! -e "$prefix/$data/.made-by-quillmere-make-data" ] || fail "the maker's listing is installed as data"

  # The data read-only, played by the installed tool: the whole session, nothing written into it.
  chmod -R a-w "$prefix/$data"
  (cd "$prefix/$data" && find . -type f -exec sha256sum {} + | sort) >"$work/before"
  printf 'key\nwait 100\nmove 165 470\ndown left\nup left\nwait 1500\nmove 580 450\ndown left\nup left\nwait 1000\nmove 0 0\ndown right\nwait 100\n' >"$work/session.txt"
  status=0
  "$prefix/bin/quillmere-replay" --data "$prefix/$data" --script "$work/session.txt" --out "$work/replay" \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || fail "the replay of the installed data exited $status"
  grep -q '"end": "gesture"' "$work/replay/result.json" || fail "the replay did not end by the gesture: $(cat "$work/replay/result.json")"
  (cd "$prefix/$data" && find . -type f -exec sha256sum {} + | sort) >"$work/after"
  cmp -s "$work/before" "$work/after" || fail "the installed data changed"
  echo "PASSED: the installed layout, its desktop files, and the read-only data played through the replay tool"
  exit 0
fi

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
within 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

find_window() {
  game_alive || fail "the installed game ended before its window opened"
  [ -n "$(xdotool search --onlyvisible --name '^Quillmere$' 2>/dev/null | sed -n 1p)" ]
}
walk_label_lit() {
  import -window root "$work/shot.png" &&
    [ "$(convert "$work/shot.png" -crop 32x14+5+465 +repage -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)" -gt 0 ]
}
(exec env -u QUILLMERE_DATA HOME="$work/elsewhere" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  "$prefix/games/quillmere" --window </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
within 20 find_window || fail "no game window appeared"
sleep 0.5
xdotool key space
within 20 walk_label_lit || fail "the installed game never showed its first frame"
xdotool mousemove_relative -- -2000 -2000
sleep 0.3
xdotool click 3
expect_clean_end "the gesture"
[ -z "$(find "$work/elsewhere" -mindepth 1 -newer "$work/display")" ] || fail "the game wrote into the folder it was started from"
echo "PASSED: the moved installation, started elsewhere without --data, reached its first frame"
