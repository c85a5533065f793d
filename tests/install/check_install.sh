#!/usr/bin/env bash
# Installs the built program into a fresh per-user prefix and checks what a desktop needs of it:
# the program's own folder, the bin/ link, a valid menu entry that starts it, icon and metainfo.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)/"home dir"/.local
trap 'rm -rf "$(dirname "$(dirname "$prefix")")"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

home="$prefix/lib/rechenfest"
[ -x "$home/rechenfest" ] || fail "no executable in $home"
[ -s "$home/yippee.mp3" ] || fail "no reward sound in $home"
[ -f "$home/librechenfest_sound.so" ] || fail "no sound module in $home"
# Qt Multimedia comes with the sound module only, on the first new best.
if ldd "$home/rechenfest" | grep -q Multimedia; then fail "the program links Qt Multimedia"; fi
[ -L "$prefix/bin/rechenfest" ] || fail "no link in bin/"
[ "$(readlink -f "$prefix/bin/rechenfest")" = "$(readlink -f "$home/rechenfest")" ] ||
  fail "bin/rechenfest does not lead to $home/rechenfest"

entry="$prefix/share/applications/de.rechenfest.Rechenfest.desktop"
[ -f "$entry" ] || fail "no menu entry"
grep -qx 'Name=Rechenfest' "$entry" || fail "menu entry without Name=Rechenfest"
grep -qx 'Categories=Education;Math;' "$entry" || fail "menu entry in other categories"
grep -qx "Exec=\"$home/rechenfest\"" "$entry" || fail "menu entry does not start $home/rechenfest"
grep -qx 'Icon=rechenfest' "$entry" || fail "menu entry without the icon"
[ -f "$prefix/share/icons/hicolor/scalable/apps/rechenfest.svg" ] || fail "no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/de.rechenfest.Rechenfest.metainfo.xml" \
    >/dev/null || fail "appstreamcli validate"
fi
echo "installed and checked under $prefix"
