#!/usr/bin/env bash
# Turns the replay tool's film (frames/RRRRRR.png, one for every retrace at which the picture changed)
# into a looping GIF, each picture shown until the retrace of the next, the last one for a second.
# Usage: tools/film.sh FRAMES_DIR OUT.gif
set -euo pipefail
frames=${1:?frames directory}
out=${2:?output GIF}
shopt -s nullglob
files=("$frames"/[0-9]*.png)
[ ${#files[@]} -gt 0 ] || { echo "film: no pictures in $frames" >&2; exit 1; }
# GIF delays are hundredths of a second; a retrace is 1/60 s. Each delay is the difference of the rounded
# times, so the rounding never adds up.
centis() { echo $(( ($1 * 100 + 30) / 60 )); }
args=()
for ((i = 0; i < ${#files[@]}; ++i)); do
  name=$(basename "${files[i]}" .png)
  retrace=$((10#$name))
  if ((i + 1 < ${#files[@]})); then
    next=$(basename "${files[i + 1]}" .png)
    next=$((10#$next))
  else
    next=$((retrace + 60))
  fi
  args+=(-delay $(($(centis "$next") - $(centis "$retrace"))) "${files[i]}")
done
# Every picture holds at most the palette's 256 colours, so the GIF keeps them exactly.
convert -loop 0 "${args[@]}" -layers OptimizePlus "$out"
