#!/usr/bin/env bash
# The real screen reader against the real program: Orca at its default settings speaks through
# speech-dispatcher and espeak-ng into a null sink, while a learner drills two attempts with the
# keyboard, one fast (the next answer 2.0 s after a right key, 3.0 s after a wrong one) and one
# patient (5 s per answer), every fourth answer wrong. Prints, per attempt, when the verdicts and
# problems begin and end to be heard, taken from speech-dispatcher's own begin, end and cancel
# notifications to Orca, and which were cut or never heard.
# Not among the tests: the figures depend on the machine, and it runs for about four minutes.
#
# Runs as root: it installs what it needs and does everything as a throwaway user of its own, in a
# private session (Xvfb, D-Bus with the accessibility bus, PulseAudio, speech-dispatcher), so that
# Orca's --replace ends nobody else's Orca. Leaves nothing behind, also when interrupted.
#
# Usage: bench/screen_reader.sh [path/to/rechenfest] [folder to keep the logs in]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-$here/../build/rechenfest}
keep=${2:-}

fail() {
  echo "screen_reader.sh: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "run as root: it installs packages and creates a throwaway user"
[ -x "$exe" ] || fail "no executable at $exe"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

# The same names on Debian 12 and 13.
packages=(orca python3-speechd speech-dispatcher speech-dispatcher-espeak-ng espeak-ng xvfb xdotool
  dbus-bin at-spi2-core python3-pyatspi pulseaudio pulseaudio-utils)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
fi

# The program speaks German: so does the learner's desktop where it can.
lang=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  lang=de_DE.UTF-8
else
  echo "note: no de_DE.UTF-8 locale here, Orca and espeak-ng run in C.UTF-8"
fi

work=""
user=""
session_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  set +e
  if [ -n "$work" ] && [ -s "$work/out/session.pid" ]; then
    local pid
    pid=$(cat "$work/out/session.pid")
    # The session ends what it started, in order; it gets the time for that.
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null
      for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
  fi
  [ -n "$session_pid" ] && wait "$session_pid" 2>/dev/null
  if [ -n "$user" ] && id "$user" >/dev/null 2>&1; then
    # Whatever the session's bus started on its own (the accessibility bus and its registry)
    # belongs to this run's user and nobody else.
    local left
    left=$(ps -u "$user" -o pid= 2>/dev/null | tr '\n' ' ')
    if [ -n "${left// /}" ]; then
      # shellcheck disable=SC2086
      kill -TERM $left 2>/dev/null
      for _ in $(seq 50); do
        [ -z "$(ps -u "$user" -o pid= 2>/dev/null)" ] && break
        sleep 0.1
      done
      left=$(ps -u "$user" -o pid= 2>/dev/null | tr '\n' ' ')
      # shellcheck disable=SC2086
      [ -n "${left// /}" ] && kill -KILL $left 2>/dev/null
    fi
    userdel "$user" 2>/dev/null || echo "screen_reader.sh: could not remove the user $user" >&2
  fi
  if [ -n "$work" ]; then
    if [ -n "$keep" ] && [ -d "$work/out" ]; then
      mkdir -p "$keep" && cp -r "$work/out/." "$keep/" && echo "logs kept in $keep"
    fi
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

work=$(mktemp -d /tmp/rechenfest-screen-reader.XXXXXX)
chmod 755 "$work"
# Only a user this run made is ever cleaned up after.
name=rf-orca-$$
useradd -r -m -d "$work/home" -s /usr/sbin/nologin -c "Rechenfest screen reader bench" "$name"
user=$name

# A copy of its own, with the settings file beside it: both sliders at 3, so that every problem
# is a product of 1 to 3 and every answer a single key.
mkdir -p "$work/app" "$work/out" "$work/run" "$work/bench"
cp "$exe" "$work/app/rechenfest"
for extra in librechenfest_sound.so yippee.mp3; do
  [ -f "$(dirname "$exe")/$extra" ] && cp "$(dirname "$exe")/$extra" "$work/app/"
done
printf '[Einstellungen]\r\nMaxZahl1=3\r\nMaxZahl2=3\r\nMutilplikation=1\r\nAddition=0\r\n' \
  >"$work/app/Rechenfest.ini"
cp "$here/screen_reader_session.py" "$here/ssip_tap.py" "$here/ssip_log.py" \
  "$here/screen_reader_report.py" "$here/../tests/e2e/screen_reader_listener.py" "$work/bench/"
chown -R "$user:" "$work/app" "$work/out" "$work/run" "$work/home"
chmod 700 "$work/run"

echo "driving two attempts with Orca as $user (about four minutes)"
runuser -u "$user" -- env -i HOME="$work/home" USER="$user" LOGNAME="$user" \
  PATH=/usr/local/bin:/usr/bin:/bin LANG="$lang" XDG_RUNTIME_DIR="$work/run" \
  dbus-run-session -- /usr/bin/python3 "$work/bench/screen_reader_session.py" \
  --app "$work/app" --work "$work/out" --pace fast --pace patient >"$work/out/session.err" 2>&1 &
session_pid=$!
status=0
wait "$session_pid" || status=$?
session_pid=""
[ "$status" -eq 0 ] || fail "the session failed (exit $status):
$(grep -v '^dbus-daemon\|^SpiRegistry' "$work/out/session.err")
its processes' output:$(
  for f in "$work"/out/*.out; do printf '\n--- %s\n' "$(basename "$f")"; tail -n 5 "$f"; done
)"
echo "$(dpkg-query -W -f='${Package} ${Version}, ' orca speech-dispatcher espeak-ng libqt6gui6 \
  2>/dev/null)locale $lang"
echo
/usr/bin/python3 "$work/bench/screen_reader_report.py" "$work/out"
