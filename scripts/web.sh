#!/usr/bin/env bash
# Builds the browser page (preset web-release: build/web-release, the page in its page/) over the release
# build's data, runs the browser benchmarks (preset web-bench), or serves the page on 127.0.0.1.
# Usage: scripts/web.sh build          (the release build must have made its data: make web does)
#        scripts/web.sh bench          (the browser benchmarks, beside the native rows)
#        scripts/web.sh serve [PORT]   (default 8640; 0 picks a free port)
set -Eeuo pipefail
# A step that fails says which, rather than ending the build without a word.
trap 'echo "web: line $LINENO failed (status $?): $BASH_COMMAND" >&2' ERR

root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/release
page=$root/build/web-release/page

# Configures and builds a browser build tree by its workflow preset.
build_preset() {
  [ -f /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ] ||
    { echo "web: emscripten is not installed (scripts/setup.sh web)" >&2; exit 1; }
  [ -f "$native/data.stamp" ] || { echo "web: $native has made no data (make build)" >&2; exit 1; }
  cd "$root"
  cmake --workflow --preset "$1"
}

case "${1:-build}" in
  build)
    build_preset web-release
    ;;
  bench)
    # The page as make web builds it, and the benchmarks in a tree of their own.
    build_preset web-release
    build_preset web-bench
    exec node "$root/bench/web_bench.mjs" --native "$native" --tree "$root/build/web-bench" --page "$page"
    ;;
  serve)
    [ -f "$page/index.html" ] || { echo "web: no page in $page (make web)" >&2; exit 1; }
    exec node "$root/platform/web/serve.mjs" "$page" "${2:-8640}"
    ;;
  *)
    echo "usage: scripts/web.sh build | bench | serve [PORT]" >&2
    exit 2
    ;;
esac
