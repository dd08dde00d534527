#!/usr/bin/env bash
# Builds the browser page into build/web from a native build's data (configuring the emscripten build
# tree build/wasm the first time), runs the browser benchmarks, or serves build/web on 127.0.0.1.
# Usage: scripts/web.sh build [NATIVE-BUILD-DIR]   (default build/release)
#        scripts/web.sh bench [NATIVE-BUILD-DIR]   (the browser benchmarks, beside the native rows)
#        scripts/web.sh serve [PORT]               (default 8640; 0 picks a free port)
set -Eeuo pipefail
# A step that fails says which, rather than ending the build without a word.
trap 'echo "web: line $LINENO failed (status $?): $BASH_COMMAND" >&2' ERR

root=$(cd "$(dirname "$0")/.." && pwd)
web_out=$root/build/web

# Configures (the first time) and builds an emscripten build tree over a native build's data.
build_tree() {
  local tree=$1 native=$2; shift 2
  command -v emcmake >/dev/null || { echo "web: emscripten is not installed (scripts/setup.sh web)" >&2; exit 1; }
  # Debian's emscripten runs its JavaScript tools with node, which finds acorn only through NODE_PATH.
  # (awk reads the whole listing: a reader that stops early would end dpkg by SIGPIPE and, under pipefail,
  # this script with it.)
  NODE_PATH=$(dirname "$(dpkg -L node-acorn | awk '/\/acorn$/ && !found { print; found = 1 }')")
  export NODE_PATH
  if [ ! -f "$tree/build.ninja" ]; then
    emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUILLMERE_SDL=OFF -DQUILLMERE_TOOLS=OFF -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF \
      -DQUILLMERE_NATIVE_BUILD="$native" "$@"
  fi
  local jobs
  jobs=$(nproc)
  [ "$jobs" -gt 6 ] && jobs=6
  cmake --build "$tree" -j "$jobs"
}

case "${1:-build}" in
  build)
    native=$(cd "${2:-$root/build/release}" && pwd)
    build_tree "$root/build/wasm" "$native" -DQUILLMERE_WEB_OUT="$web_out"
    ;;
  bench)
    # The page as make web builds it, and the benchmarks in a tree of their own.
    native=$(cd "${2:-$root/build/release}" && pwd)
    build_tree "$root/build/wasm" "$native" -DQUILLMERE_WEB_OUT="$web_out"
    build_tree "$root/build/wasm-bench" "$native" -DQUILLMERE_WEB_BENCH=ON -DQUILLMERE_WEB_OUT="$root/build/wasm-bench/web"
    exec node "$root/bench/web_bench.mjs" --native "$native" --tree "$root/build/wasm-bench" --page "$web_out"
    ;;
  serve)
    [ -f "$web_out/index.html" ] || { echo "web: no page in $web_out (make web)" >&2; exit 1; }
    exec node "$root/platform/web/serve.mjs" "$web_out" "${2:-8640}"
    ;;
  *)
    echo "usage: scripts/web.sh build [NATIVE-BUILD-DIR] | bench [NATIVE-BUILD-DIR] | serve [PORT]" >&2
    exit 2
    ;;
esac
