#!/bin/sh
# Runs a test beside a sound server of its own whose only sound card is a null sink, so that the
# sound plays, and is heard by no one, on any machine: a minimal one without a sound server, or a
# desktop whose own server the test must not disturb. Exits with the test's exit code.
set -u
if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "skipped: no pulseaudio and pactl to give the test a null sound card (scripts/setup test installs them)"
  exit 77
fi
dir=$(mktemp -d) || exit 1
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -m 700 "$dir/runtime" "$dir/home"
cat >"$dir/server.pa" <<CONFIG
load-module module-null-sink sink_name=null
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/runtime/native
set-default-sink null
CONFIG
# Its own home and runtime folder: it reads no user's configuration and touches no user's server.
HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/home/.config \
  pulseaudio --daemonize=no -n -F "$dir/server.pa" --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes >"$dir/server.log" 2>&1 &
server=$!

PULSE_SERVER=unix:$dir/runtime/native
export PULSE_SERVER
tries=0
until pactl info >/dev/null 2>&1; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 600 ]; then
    echo "the private sound server did not start:"
    cat "$dir/server.log"
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done

"$@"
status=$?
exit "$status"
