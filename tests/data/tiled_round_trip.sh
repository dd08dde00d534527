#!/bin/sh
# The real editor: Tiled reads the exported demo map, writes it in its own TMX form (with the tileset
# referenced, as TSX, and embedded) and back as JSON; importing any of them gives the demo's own files.
# Usage: tiled_round_trip.sh QUILLMERE_DATA DATA_DIR. Exit 77 (skipped) where Tiled is not installed.
set -eu
tool=$1
data=$2
if ! command -v tiled >/dev/null 2>&1; then
  echo "skipped: Tiled (the tiled package) is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Tiled's single-instance lock file goes to the temp dir: the work folder's, so it goes with it.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" TMPDIR="$work"

"$tool" export "$data" "$work/out"
cd "$work/out"
tiled --export-map tmx demo.tmj tiled.tmx
tiled --export-map json tiled.tmx tiled.tmj
tiled --embed-tilesets --export-map tmx demo.tmj embedded.tmx
tiled --export-tileset tsx demo.tsj demo.tsx
sed 's/source="demo.tsj"/source="demo.tsx"/' tiled.tmx > tsx.tmx
grep -q 'source="demo.tsx"' tsx.tmx

for map in tiled.tmx tiled.tmj embedded.tmx tsx.tmx; do
  "$tool" import map "$map" "$work/$map.map"
  cmp "$work/$map.map" "$data/demo.map"
done
"$tool" import tileset demo.tsx "$work/lists"
cmp "$work/lists/demo.lis" "$data/demo.lis"
cmp "$work/lists/solids.txt" "$data/solids.txt"
echo "Tiled's TMX, TSX, embedded tileset and JSON all import to the demo's own files"
