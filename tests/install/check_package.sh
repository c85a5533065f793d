#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as a user of it would meet it: its
# fields and contents, lintian, and the program started from the unpacked package under a private
# X server (Xvfb), whose window shows and whose polite end on SIGTERM exits with 0.
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
title="Trainiere das Rechenfest"

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian Xvfb xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/setup test installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    { kill -KILL "$app_pid" && wait "$app_pid"; } 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build_dir" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/cpack/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

# Fields: the version is the program's own, the dependencies those of the program and its module.
program_version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$build_dir/rechenfest" --version | cut -d' ' -f2)
version=$(field Version)
[[ $version == "$program_version"-* ]] || fail "Version $version for a program of $program_version"
arch=$(field Architecture)
[ "$arch" = "$(dpkg --print-architecture)" ] || fail "Architecture $arch"
[ "$(basename "$deb")" = "rechenfest_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"
[ "$(field Package)" = rechenfest ] || fail "Package $(field Package)"
[[ $(field Section) =~ ^(education|games)$ ]] || fail "Section $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"
depends=$(field Depends)
for needed in libqt6widgets6 libqt6multimedia6 qt6-qpa-plugins qt6-svg-plugins libqt6svg6; do
  [[ $depends =~ (^|, |\| )$needed( |,|$) ]] || fail "Depends lacks $needed: $depends"
done
[[ $(field Recommends) =~ gstreamer1.0-plugins-good ]] || fail "no MP3 decoder recommended"
[[ $(field Recommends) =~ (^|, )qt6-wayland(,|$) ]] || fail "Wayland's plug-in not recommended"

# Contents: the program's folder, the link, the desktop's files and Debian's documents.
contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
for path in ./usr/lib/rechenfest/rechenfest ./usr/lib/rechenfest/librechenfest_sound.so \
  ./usr/lib/rechenfest/yippee.mp3 "./usr/bin/rechenfest -> ../lib/rechenfest/rechenfest" \
  ./usr/share/applications/de.rechenfest.Rechenfest.desktop \
  ./usr/share/icons/hicolor/scalable/apps/rechenfest.svg \
  ./usr/share/metainfo/de.rechenfest.Rechenfest.metainfo.xml \
  ./usr/share/man/man6/rechenfest.6.gz ./usr/share/man/de/man6/rechenfest.6.gz \
  ./usr/share/doc/rechenfest/copyright ./usr/share/doc/rechenfest/changelog.Debian.gz; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package lacks $path"
done
outside=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "outside /usr: $outside"

echo "--- lintian"
lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian"

root="$work/root"
dpkg-deb -x "$deb" "$root"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/rechenfest/copyright" || fail "copyright not in Debian's format"
changelog_version=$(zcat "$root/usr/share/doc/rechenfest/changelog.Debian.gz" | head -n1 |
  sed -n 's/^rechenfest (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "changelog at ${changelog_version:-?}, package $version"
entry="$root/usr/share/applications/de.rechenfest.Rechenfest.desktop"
grep -qx 'Exec="/usr/lib/rechenfest/rechenfest"' "$entry" || fail "menu entry: $(grep Exec "$entry")"

# The unpacked program, started through its link as the menu's PATH would, on a private display.
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -n1 "$work/display")"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime \
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$root/usr/bin/rechenfest" >"$work/output" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 600); do
  window=$(xwininfo -display "$display" -name "$title" 2>/dev/null |
    awk '/Window id:/ { id = $4 } /Map State: IsViewable/ { print id }' || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/output"; fail "the program ended before its window showed"; }
  sleep 0.1
done
[ -n "$window" ] || { cat "$work/output"; fail "no window \"$title\" within 60 s"; }
# Docks match the window to the menu entry by its class.
wm_class=$(xprop -display "$display" -id "$window" WM_CLASS | sed 's/.*= //')
wm_class_name=$(sed 's/.*, "\(.*\)"$/\1/' <<<"$wm_class")
grep -qx "StartupWMClass=$wm_class_name" "$entry" || fail "window class $wm_class, entry $(grep StartupWMClass "$entry")"

kill -TERM "$app_pid"
status=0
for _ in $(seq 300); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { cat "$work/output"; fail "exit code $status after SIGTERM"; }
echo "package $(basename "$deb") built, checked and run"
