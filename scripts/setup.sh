#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and nothing that is already there.
# Usage: scripts/setup.sh [build|test|web|package]   (test adds the tools the desktop, editor, browser,
# installation and package tests drive, lintian and what makes the .deb among them; web adds emscripten
# and node for the browser page; package adds what makes the .deb: dpkg-shlibdeps)
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev libcli11-dev
                libgtest-dev libbenchmark-dev libsdl2-image-dev)
test_packages=(xvfb xdotool imagemagick x11-utils tiled valgrind time clang libclang-rt-14-dev desktop-file-utils
               appstream lintian)
package_packages=(dpkg-dev)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || printf '%s\n' "$p"
  done
}

# Another apt run (an unattended upgrade, a second set-up) holds the lock for a while: wait for it.
apt_wait=(-o DPkg::Lock::Timeout=600)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local required=$1; shift
  mapfile -t need < <(missing "$@")
  [ ${#need[@]} -eq 0 ] && return 0
  echo "setup: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! as_root apt-get "${apt_wait[@]}" install -y --no-install-recommends "${need[@]}"; then
    as_root apt-get "${apt_wait[@]}" update -q || true
    if ! as_root apt-get "${apt_wait[@]}" install -y --no-install-recommends "${need[@]}"; then
      if [ "$required" = required ]; then
        echo "setup: could not install ${need[*]}" >&2
        exit 1
      fi
      # Optional tools one at a time, so one that is unavailable does not keep the others out.
      local p
      for p in "${need[@]}"; do
        as_root apt-get "${apt_wait[@]}" install -y --no-install-recommends "$p" ||
          echo "setup: $p is not available; the tests that need it will be skipped" >&2
      done
    fi
  fi
}

# The browser page and its tests. Node may come from elsewhere than Debian (with its own npm, which
# Debian's npm package conflicts with), so node and npm are looked for as commands.
web_packages=(emscripten)
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || web_packages+=(npm)

# playwright-core for the browser tests, as tests/web/package-lock.json pins it; again only when the lock
# file is newer than what npm last installed.
install_browser_driver() {
  local dir
  dir=$(cd "$(dirname "$0")/../tests/web" && pwd)
  command -v npm >/dev/null || return 0
  if [ -f "$dir/node_modules/.package-lock.json" ] && [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ]; then
    return 0
  fi
  echo "setup: installing playwright-core for the browser tests"
  (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) ||
    echo "setup: playwright-core could not be installed; the browser tests will be skipped" >&2
}

install_missing required "${build_packages[@]}"
case "${1:-build}" in
  test)
    install_missing optional "${test_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" chromium
    install_browser_driver
    ;;
  web)
    install_missing required "${web_packages[@]}"
    ;;
  package)
    install_missing required "${package_packages[@]}"
    ;;
esac
