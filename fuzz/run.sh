#!/bin/sh
# Runs every libFuzzer harness of a fuzz build for SECONDS each: fuzz/run.sh BUILD_DIR SECONDS.
# New inputs go to BUILD_DIR/fuzz/grown/<name>/ (the committed seed corpus is only read); a crash, hang
# or sanitizer report leaves its input in BUILD_DIR/fuzz/findings/ and makes the run fail.
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
findings="$build/fuzz/findings"
mkdir -p "$findings"
failed=""
found=0
for binary in "$build"/fuzz/fuzz_*; do
  [ -x "$binary" ] || continue
  name=${binary##*/fuzz_}
  case "$name" in smoke_*) continue ;; esac
  found=1
  grown="$build/fuzz/grown/$name"
  mkdir -p "$grown"
  # The harnesses that read data text share one dictionary of its tokens; replay scripts have their own.
  dict=""
  case "$name" in
    text_numbers|map|cursor|catalogue|data_dir) dict="-dict=$here/text.dict" ;;
    script) dict="-dict=$here/script.dict" ;;
    tiled_json|tiled_xml) dict="-dict=$here/tiled.dict" ;;
  esac
  echo "== fuzz_$name for ${seconds}s"
  # shellcheck disable=SC2086
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" $dict "$grown" "$here/corpus/$name"; then
    failed="$failed $name"
  fi
done
if [ "$found" -eq 0 ]; then
  echo "no libFuzzer binaries in $build/fuzz (configure with the fuzz preset)" >&2
  exit 2
fi
if [ -n "$failed" ]; then
  echo "findings in:$failed (inputs in $findings)" >&2
  exit 1
fi
echo "every harness ran ${seconds}s without a finding"
