#!/bin/sh
# Runs one of this folder's node scripts, or skips (77) when node is not installed.
command -v node >/dev/null || { echo "SKIPPED: node is not installed (scripts/setup.sh test installs it)"; exit 77; }
cd "$(dirname "$0")" && exec node "$@"
