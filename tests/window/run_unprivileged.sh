#!/bin/sh
# Runs a test program as an unprivileged user: root passes permission checks for the wrong reason.
# Exits 77 (skipped) when not started as root, since the plain run is unprivileged already.
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the plain run of $(basename "$1") is the unprivileged one"
  exit 77
fi
user=${RECHENFEST_TEST_USER:-nobody}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The build tree may sit in a folder the user cannot enter (root's home), so the program and the
# offscreen screen it describes are copied to a folder of their own.
cp "$1" "$dir/test"
shift
case "${QT_QPA_PLATFORM:-}" in
  *configfile=*)
    cp "${QT_QPA_PLATFORM#*configfile=}" "$dir/screen.json"
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM%%configfile=*}configfile=$dir/screen.json"
    export QT_QPA_PLATFORM ;;
esac
mkdir "$dir/runtime"
chown "$user" "$dir/runtime"
chmod 700 "$dir/runtime"
chmod 755 "$dir"
chmod 644 "$dir"/*.json 2>/dev/null || true
cd "$dir"
exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
  env HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" "$dir/test" "$@"
