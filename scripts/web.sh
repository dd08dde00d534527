#!/usr/bin/env bash
# Builds the browser page into build/web from a native build's data (configuring the emscripten build
# tree build/wasm the first time), or serves build/web on 127.0.0.1.
# Usage: scripts/web.sh build [NATIVE-BUILD-DIR]   (default build/release)
#        scripts/web.sh serve [PORT]               (default 8640; 0 picks a free port)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
web_out=$root/build/web

case "${1:-build}" in
  build)
    native=$(cd "${2:-$root/build/release}" && pwd)
    command -v emcmake >/dev/null || { echo "web: emscripten is not installed (scripts/setup.sh web)" >&2; exit 1; }
    # Debian's emscripten runs its JavaScript tools with node, which finds acorn only through NODE_PATH.
    NODE_PATH=$(dpkg -L node-acorn | grep -m1 '/acorn$' | xargs dirname)
    export NODE_PATH
    if [ ! -f "$root/build/wasm/build.ninja" ]; then
      emcmake cmake -S "$root" -B "$root/build/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUILLMERE_SDL=OFF -DQUILLMERE_TOOLS=OFF -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF \
        -DQUILLMERE_NATIVE_BUILD="$native" -DQUILLMERE_WEB_OUT="$web_out"
    fi
    jobs=$(nproc)
    [ "$jobs" -gt 6 ] && jobs=6
    cmake --build "$root/build/wasm" -j "$jobs"
    ;;
  serve)
    [ -f "$web_out/index.html" ] || { echo "web: no page in $web_out (make web)" >&2; exit 1; }
    exec node "$root/kit/web/serve.mjs" "$web_out" "${2:-8640}"
    ;;
  *)
    echo "usage: scripts/web.sh build [NATIVE-BUILD-DIR] | serve [PORT]" >&2
    exit 2
    ;;
esac
