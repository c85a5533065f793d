#!/usr/bin/env bash
# Installs the built program into a fresh per-user prefix and checks what a desktop needs of it:
# the program's own folder, the bin/ link, a valid menu entry that starts it, icon, metainfo and
# manual pages; then that removing what install_manifest.txt lists leaves nothing behind.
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
grep -qx 'StartupWMClass=Rechenfest' "$entry" || fail "menu entry without the window's class"

# The version that the program prints is the newest release that the metainfo lists.
metainfo="$prefix/share/metainfo/de.rechenfest.Rechenfest.metainfo.xml"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/rechenfest" --version) ||
  fail "rechenfest --version failed"
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$version" = "Rechenfest $newest" ] || fail "the program says '$version', the metainfo $newest"
for page in man/man6/rechenfest.6.gz man/de/man6/rechenfest.6.gz; do
  [ -s "$prefix/share/$page" ] || fail "no manual page $page"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$prefix/share/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done
# The Debian package's own documents stay out of a plain install.
[ ! -e "$prefix/share/doc/rechenfest" ] || fail "share/doc/rechenfest in a plain install"

# Uninstalling is removing what the manifest lists: every file and link must be in it.
manifest="$build_dir/install_manifest.txt"
[ -s "$manifest" ] || fail "no install_manifest.txt"
listed=$(sort "$manifest")
present=$(find "$prefix" ! -type d | sort)
unlisted=$(comm -13 <(echo "$listed") <(echo "$present"))
[ -z "$unlisted" ] || fail "installed but not in the manifest: $unlisted"
while IFS= read -r path; do
  rm -f -- "$path"
done <<<"$listed"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after removing what the manifest lists: $left"

echo "installed, checked and removed under $prefix"
