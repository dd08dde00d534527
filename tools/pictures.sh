#!/usr/bin/env bash
# Redraws the pictures under docs/: each replay script in tools/pictures/ played on the demo data, its last
# picture kept; each script in tools/pictures/film/ played with its film, made into a looping GIF; and
# the whole island as one picture, exported by the data tool; and the page in Chromium, on a desktop and a phone.
# Usage: tools/pictures.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?build directory}
out=${2:?output directory}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for script in "$here"/pictures/*.txt; do
  name=$(basename "$script" .txt)
  status=0
  "$build/tools/replay/quillmere-replay" --data "$build/data" --script "$script" --out "$work/$name" || status=$?
  # 3: the script ended with the game still running, which is how every picture is taken.
  [ "$status" -eq 3 ] || { echo "pictures: $name ended with status $status" >&2; exit 1; }
  # A frame never has more than the palette's 256 colours, so an indexed PNG holds it exactly, and smaller.
  convert "$work/$name/last.png" -define png:compression-level=9 "PNG8:$out/$name.png"
done
for script in "$here"/pictures/film/*.txt; do
  name=$(basename "$script" .txt)
  status=0
  "$build/tools/replay/quillmere-replay" --data "$build/data" --script "$script" --out "$work/$name" --frames ||
    status=$?
  [ "$status" -eq 3 ] || { echo "pictures: the film $name ended with status $status" >&2; exit 1; }
  "$here/film.sh" "$work/$name/frames" "$out/$name.gif"
done
if [ -x "$build/tools/data/quillmere-data" ]; then
  "$build/tools/data/quillmere-data" export "$build/data" "$work/export" > /dev/null
  # The full map is 3072 pixels square; a quarter of it shows the whole island at a size worth keeping.
  if [ -f "$work/export/map.png" ]; then
    convert "$work/export/map.png" -filter box -resize 25% -colors 256 "PNG8:$out/island.png"
  fi
  # A world of one's own, as a maker makes it: the export's map edited (the village square's flagstones laid
  # with the stone house's planks, as one would paint them in Tiled), then played from the export folder.
  if command -v node >/dev/null; then
    node - "$work/export/demo.tmj" <<'EDIT'
const fs = require('fs');
const file = process.argv[2];
const map = JSON.parse(fs.readFileSync(file, 'utf8'));
const ground = map.layers[0].data;
const at = (column, row) => ground[row * map.width + column];
const flagstones = new Set();
for (let row = 29; row <= 32; ++row) for (let column = 30; column <= 37; ++column) flagstones.add(at(column, row));
const planks = at(40, 26);
map.layers[0].data = ground.map((gid) => (flagstones.has(gid) ? planks : gid));
fs.writeFileSync(file, JSON.stringify(map));
EDIT
    status=0
    "$build/tools/replay/quillmere-replay" --data "$work/export" --script "$here/pictures/first-frame.txt" \
      --out "$work/own-world" || status=$?
    [ "$status" -eq 3 ] || { echo "pictures: the edited world ended with status $status" >&2; exit 1; }
    convert "$work/own-world/last.png" -define png:compression-level=9 "PNG8:$out/own-world.png"
  fi
fi
# The page in a desktop window and on a phone, taken in Chromium from the page the build put together (77:
# there is no page or no Chromium, and the script has said which).
if command -v node >/dev/null; then
  status=0
  node "$here/page_pictures.mjs" "$build/web/page" "$out" || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || { echo "pictures: the page's pictures failed" >&2; exit 1; }
else
  echo "pictures: node is not installed; the page's pictures are skipped (scripts/setup.sh test)" >&2
fi
ls -l "$out"
