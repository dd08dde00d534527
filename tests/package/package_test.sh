#!/usr/bin/env bash
# The package as a distribution checks it.
#   metadata: an installation into a temporary prefix: the AppStream metainfo and the desktop entry
#             valid with no warning, a manual page for every program, compressed by gzip -9n and free of
#             groff's warnings, the copyright file in Debian's machine-readable format
#   lintian:  the .deb that make package makes, made by cpack in a temporary folder, has no lintian
#             error and no warning
# Usage: package_test.sh metadata|lintian BUILD-DIR. Exit 77 means skipped.
set -euo pipefail

mode=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh test installs it)"
  done
}

if [ "$mode" = lintian ]; then
  need lintian dpkg-shlibdeps
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  debs=("$work"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -s "${debs[0]}" ] || fail "cpack made no single .deb: $(ls "$work/package")"
  lintian --no-cfg "${debs[0]}" >"$work/lintian" 2>&1 || true
  ! grep -E '^(E|W): ' "$work/lintian" || fail "lintian found errors or warnings in $(basename "${debs[0]}")"
  grep -E '^[A-Z]: ' "$work/lintian" || true
  echo "PASSED: lintian finds no error and no warning in $(basename "${debs[0]}")"
  exit 0
fi

need appstreamcli desktop-file-validate groff
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
prefix=$work/prefix
id=org.quillmere.Quillmere

# AppStream: the metainfo and the desktop entry it launches, valid as an installed tree. Pedantic notes
# (the id's capital letter) are not warnings.
appstreamcli validate-tree --no-net --no-color "$prefix" >"$work/appstream" 2>&1 || true
! grep -E '^(E|W): ' "$work/appstream" || fail "appstreamcli validate-tree: $(cat "$work/appstream")"
appstreamcli validate --no-net --no-color "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream")"
! grep -E '^(E|W): ' "$work/appstream" || fail "appstreamcli validate: $(cat "$work/appstream")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"
grep -q '<binary>quillmere</binary>' "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo provides no quillmere binary"
grep -q '<project_license>MIT</project_license>' "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo names no MIT licence"
desktop-file-validate "$prefix/share/applications/$id.desktop" >"$work/desktop" 2>&1 || true
[ ! -s "$work/desktop" ] || fail "desktop-file-validate: $(cat "$work/desktop")"
grep -qx 'Categories=Game;RolePlaying;' "$prefix/share/applications/$id.desktop" || fail "the desktop entry's categories"

# A manual page for every program, compressed without a name or a time in the gzip header (flags and
# MTIME all zero), and clean under groff's warnings.
for page in man6/quillmere.6 man1/quillmere-replay.1 man1/quillmere-data.1 man1/quillmere-make-data.1; do
  file=$prefix/share/man/$page.gz
  [ -s "$file" ] || fail "no manual page $page.gz"
  header=$(od -An -tx1 -N8 "$file" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] && [ "${header:6:10}" = 0000000000 ] || fail "$page.gz was not made by gzip -n (header $header)"
  gzip -dc "$file" | groff -man -ww -z 2>"$work/groff" && [ ! -s "$work/groff" ] || fail "$page has faults: $(cat "$work/groff")"
done
for program in games/quillmere bin/quillmere-replay bin/quillmere-data bin/quillmere-make-data; do
  name=$(basename "$program")
  [ -n "$(find "$prefix/share/man" -name "$name.[16].gz")" ] || fail "$name has no manual page"
done

# The copyright file: Debian's machine-readable format, the licence text the one in LICENSE.
copyright=$prefix/share/doc/quillmere/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/notice"
sed -n '/^Permission is hereby granted/,$p' "$(dirname "$0")/../../LICENSE" | diff -q - "$work/notice" >/dev/null ||
  fail "the copyright file's licence text is not LICENSE's"
gzip -dc "$prefix/share/doc/quillmere/changelog.gz" | head -n1 | grep -q '^quillmere (' || fail "the changelog is not a Debian changelog"
echo "PASSED: the metainfo, the desktop entry, the manual pages and the copyright file, as Debian checks them"
