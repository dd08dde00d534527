#!/bin/sh
# One replay of the short session on the demo data under valgrind's memcheck: no invalid access, no use
# of an undefined value, no definite or indirect leak. Skipped (77) where valgrind is not installed.
# Usage: valgrind_replay.sh REPLAY DATA_DIR SCRIPT
set -u
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed" >&2
  exit 77
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-valgrind-XXXXXX") || exit 1
trap 'rm -rf "$out"' EXIT
valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect --quiet \
  "$1" --data "$2" --script "$3" --out "$out"
